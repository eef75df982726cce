// Must not compile: the stand-in links nothing of the viewer.
#include "ui/MainDialog.h"
