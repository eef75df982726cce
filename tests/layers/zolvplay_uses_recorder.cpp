// Must not compile: the player reads recordings; the recorder is a library in the maker's place.
#include "recorder/Recorder.h"
