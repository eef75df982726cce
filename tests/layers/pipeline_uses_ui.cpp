// Must not compile: the pipeline lies below the dialog.
#include "ui/MainDialog.h"
