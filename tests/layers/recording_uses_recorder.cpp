// Must not compile: the recorder lies above the recording format.
#include "recorder/Recorder.h"
