// Must compile: the player sees its own headers, the recording format's, the pipeline's and
// what lies below it (the camera binding's records, the platform's drawing, the system).
#include "camera/CameraApi.h"
#include "pipeline/FrameHandler.h"
#include "platform/DrawContext.h"
#include "recording/RecReader.h"
#include "system/Arguments.h"
#include "zolvplay/FrameSource.h"
