// Windows itself as the platform the viewer runs on: common controls, native dialogs.
#pragma once

#include "platform/DialogBackend.h"

class CWin32Platform : public CPlatform {
public:
    // Restricts DLL search to safe folders, initialises the common controls (the Windows 95
    // control classes), runs app.InitInstance() and returns 0.
    int Run(CWinApp& app, int argc, char** argv) override;
    std::unique_ptr<CDialogBackend> CreateDialogBackend(CDialog& dlg,
                                                        const DialogTemplate& tmpl) override;
};
