// Must compile: a layer sees its own headers and those of the layers below it.
#include "camera/Records.h"
#include "pipeline/FrameState.h"
#include "platform/WinTypes.h"
