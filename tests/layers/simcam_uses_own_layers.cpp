// Must compile: the stand-in sees its own headers, the camera library's interface and the
// system target's.
#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "platform/WinTypes.h"
#include "simcam/SimSystem.h"
#include "system/Module.h"
