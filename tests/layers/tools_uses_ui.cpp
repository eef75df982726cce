// Must not compile: the build's tools draw with the pipeline; the dialog is the viewer's.
#include "ui/MainDialog.h"
