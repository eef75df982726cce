// The Win32 platform as dialog tests run it: every dialog window comes with a driver, scripts
// of RunModalWithDriver start once its modal loop runs, and message boxes can be captured.
#pragma once

#include "platform/win32/Win32Platform.h"

class CWin32TestPlatform final : public CWin32Platform {
public:
    std::unique_ptr<CDialogBackend> CreateDialogBackend(CDialog& dlg,
                                                        const DialogTemplate& tmpl) override;
};
