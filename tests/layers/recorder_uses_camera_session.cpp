// Must not compile: the recorder sees the camera library's interface, not the viewer's camera
// layer.
#include "camera/CameraSession.h"
