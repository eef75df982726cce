// Must not compile: the camera layer lies below the pipeline.
#include "pipeline/FrameState.h"
