// Must not compile: the frame path returns label texts; the dialog knows the controls' ids.
#include "res/Resource.h"
