// Must not compile: the system target lies below the platform layer.
#include "platform/WinTypes.h"
