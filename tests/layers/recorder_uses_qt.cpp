// Must not compile: a library in the maker's place links nothing of the viewer, least of all a
// toolkit.
#include "platform/qt/QtDialogBackend.h"
