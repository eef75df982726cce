// Must not compile: of the platform layer the recording format sees only the camera interface's
// names.
#include "platform/Dialog.h"
