// A DialogTemplate as the in-memory extended dialog template (DLGTEMPLATEEX) that the Windows
// dialog manager builds the window from: its font, so dialog units come from the system.
#pragma once

#include <vector>

#include "platform/DialogTemplate.h"
#include "platform/WinTypes.h"

// The template's bytes, DWORD-aligned storage as the dialog manager requires. The dialog is a
// pop-up with a caption and a modal frame but no system menu, with a taskbar button of its own.
std::vector<DWORD> BuildDialogTemplateEx(const DialogTemplate& tmpl);

// Window style of one control kind, before the tab-stop and group flags.
DWORD ControlStyle(ControlKind kind);
