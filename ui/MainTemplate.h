// The main dialog's template (IDD_MAIN): caption, size, font and every control in creation
// and tab order, positions in dialog units.
#pragma once

#include "platform/DialogTemplate.h"

const DialogTemplate& MainDialogTemplate();
