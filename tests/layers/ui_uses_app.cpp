// Must not compile: the dialog lies below the application that runs it.
#include "app/SampleApp.h"
