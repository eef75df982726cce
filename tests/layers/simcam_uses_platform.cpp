// Must not compile: of the platform layer the stand-in sees only the camera interface's names.
#include "platform/ExitWatchdog.h"
