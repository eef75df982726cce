// Must not compile: the resources are data, above nothing.
#include "platform/WinTypes.h"
