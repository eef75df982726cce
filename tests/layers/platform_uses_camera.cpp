// Must not compile: the platform layer lies below the camera layer.
#include "camera/Records.h"
