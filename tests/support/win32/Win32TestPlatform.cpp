/*
 * Makes dialog backends that pair the Win32 one with a test driver, and lets tests handle the
 * messages waiting on their thread.
 */
#include "tests/support/win32/Win32TestPlatform.h"

#include "tests/support/TestBackend.h"
#include "tests/support/win32/Win32DialogDriver.h"

std::unique_ptr<CDialogBackend> CWin32TestPlatform::CreateDialogBackend(
    CDialog& dlg, const DialogTemplate& tmpl) {
    // The backend this returns is dropped at once.
    CWin32Platform::CreateDialogBackend(dlg, tmpl);  // sets the common controls up
    return std::make_unique<CTestBackend<CWin32DialogBackend, CWin32DialogDriver>>(dlg, tmpl);
}

std::unique_ptr<CPlatform> MakeTestPlatform() {
    return std::make_unique<CWin32TestPlatform>();
}

void ProcessPendingEvents() {
    PumpWindowMessages(nullptr);
}
