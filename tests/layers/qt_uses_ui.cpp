// Must not compile: a toolkit backend knows nothing of the dialog above the platform layer.
#include "ui/MainDialog.h"
