// Must compile: the recorder sees its own headers, the recording format's, the camera library's
// interface and the system target's.
#include "camera/CameraEntries.h"
#include "camera/Records.h"
#include "platform/MessagePort.h"
#include "recorder/Recorder.h"
#include "recording/RecFormat.h"
#include "system/LibraryThread.h"
#include "system/ThisLibrary.h"
