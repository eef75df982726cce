/*
 * Holds the process-wide pointers to the application object and the current platform, and runs the
 * first on the second. A CWinApp must exist before AfxWinMain is called. Neither pointer owns its
 * object.
 */
#include "platform/App.h"

#include "platform/DialogBackend.h"

namespace {

CWinApp* g_pApp = nullptr;
CPlatform* g_pPlatform = nullptr;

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
    // The application's own platform goes before the process-wide one; with neither, the key is
    // only stored.
    if (CPlatform* pPlatform = m_pPlatform != nullptr ? m_pPlatform : AfxGetPlatform()) {
        pPlatform->RegisterSettingsKey(key);
    }
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

void AfxSetPlatform(CPlatform* pPlatform) {
    g_pPlatform = pPlatform;
}

CPlatform* AfxGetPlatform() {
    return g_pPlatform;
}

int AfxWinMain(CPlatform& platform, int argc, char** argv) {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) {
        return 1;
    }
    pApp->SetPlatform(&platform);
    CPlatform* pPrevious = AfxGetPlatform();
    AfxSetPlatform(&platform);
    const int nResult = platform.Run(*pApp, argc, argv);
    // Puts back whatever was installed before, which may be null.
    AfxSetPlatform(pPrevious);
    pApp->m_pMainWnd = nullptr;
    pApp->SetPlatform(nullptr);
    return nResult;
}
