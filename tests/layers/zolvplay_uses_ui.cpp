// Must not compile: the player draws with the pipeline; the viewer's dialog is not its.
#include "ui/MainDialog.h"
