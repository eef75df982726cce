// Must not compile: the recording format sees the camera library's interface, not the viewer.
#include "pipeline/Colorize.h"
