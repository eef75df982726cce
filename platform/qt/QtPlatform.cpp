#include "platform/qt/QtPlatform.h"

#include <QApplication>

#include "platform/App.h"
#include "platform/ExitWatchdog.h"
#include "platform/qt/QtDialogBackend.h"
#include "platform/qt/QtDisplay.h"
#include "platform/qt/QtTermination.h"
#include "platform/qt/QtToolkit.h"

int CQtPlatform::Run(CWinApp& app, int argc, char** argv) {
    PrepareToolkitEnvironment();
    // QApplication needs a program name and keeps references to both for its whole life.
    static char s_szName[] = "zolvEYE3DUSB_Sample";
    static char* s_fallbackArgv[] = {s_szName, nullptr};
    int nArgc = argc;
    char** ppArgv = argv;
    if (nArgc < 1 || ppArgv == nullptr || ppArgv[0] == nullptr) {
        nArgc = 1;
        ppArgv = s_fallbackArgv;
    }
    HoldToolkitMessagesWhileConnecting();
    QApplication qapp(nArgc, ppArgv);
    WatchDisplayConnection();
    ConfigureApplication(qapp);
    WatchTerminationSignals();
    EnableTeardownBounds();

    // A dialog application has done its work when InitInstance returns: its main dialog ran
    // modally inside it. There is no message pump to start afterwards either way.
    app.InitInstance();
    // Ended by a signal: the status says which, as a shell reports a signalled program.
    const int nSignal = TerminationSignal();
    return nSignal != 0 ? 128 + nSignal : 0;
}

std::unique_ptr<CDialogBackend> CQtPlatform::CreateDialogBackend(CDialog& dlg,
                                                                 const DialogTemplate& tmpl) {
    EnsureApplication();
    return std::make_unique<CQtDialogBackend>(dlg, tmpl);
}

void CQtPlatform::RegisterSettingsKey(std::string_view key) {
    QCoreApplication::setOrganizationName(
        QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}
