// Must not compile: the stand-in and the recorder are libraries side by side.
#include "recorder/Recorder.h"
