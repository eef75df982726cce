#include <QApplication>

#include "platform/App.h"
#include "platform/qt/QtToolkit.h"

namespace {

CWinApp* g_pApp = nullptr;

}  // namespace

CWinApp::CWinApp() {
    if (g_pApp == nullptr) {
        g_pApp = this;
    }
}

CWinApp::~CWinApp() {
    if (g_pApp == this) {
        g_pApp = nullptr;
    }
}

void CWinApp::SetRegistryKey(const std::string& key) {
    m_strRegistryKey = key;
    QCoreApplication::setOrganizationName(QString::fromStdString(key));
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        return 1;
    }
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
    QApplication app(nArgc, ppArgv);
    ConfigureApplication(app);

    // A dialog application has done its work when InitInstance returns: its main dialog ran
    // modally inside it. There is no message pump to start afterwards either way.
    pApp->InitInstance();
    pApp->m_pMainWnd = nullptr;
    return 0;
}
