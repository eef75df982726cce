// Must not compile: zolvrec draws with the pipeline; the dialog is the viewer's.
#include "ui/MainDialog.h"
