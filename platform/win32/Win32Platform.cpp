#include "platform/win32/Win32Platform.h"

#include "platform/App.h"
#include "platform/ExitWatchdog.h"
#include "platform/WinTypes.h"
#include "platform/win32/Win32DialogBackend.h"

namespace {

void InitCommonControlClasses() {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&icc);
}

}  // namespace

int CWin32Platform::Run(CWinApp& app, int /*argc*/, char** /*argv*/) {
    // Libraries this process loads, and what they load in turn, come from the application's
    // folder and the system folders only: never the current folder or PATH.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    InitCommonControlClasses();
    EnableTeardownBounds();
    app.InitInstance();
    return 0;
}

std::unique_ptr<CDialogBackend> CWin32Platform::CreateDialogBackend(CDialog& dlg,
                                                                    const DialogTemplate& tmpl) {
    InitCommonControlClasses();  // dialogs run from tests come here without Run
    return std::make_unique<CWin32DialogBackend>(dlg, tmpl);
}
