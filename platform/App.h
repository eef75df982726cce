// Application object base: one global instance per program; its InitInstance runs the main
// dialog. AfxWinMain runs it on the toolkit the executable picked.
#pragma once

#include <string>

class CDialog;
class CPlatform;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Returns false when the process should end once the instance has run.
    virtual bool InitInstance() { return true; }

    // Name under which the framework would keep settings (nothing is written). The toolkit
    // registers it as the application's settings home.
    void SetRegistryKey(const std::string& key);
    const std::string& RegistryKey() const { return m_strRegistryKey; }

    // The toolkit this application runs on; null before AfxWinMain hands it one.
    CPlatform* Platform() const { return m_pPlatform; }
    void SetPlatform(CPlatform* pPlatform) { m_pPlatform = pPlatform; }

    CDialog* m_pMainWnd = nullptr;

private:
    std::string m_strRegistryKey;
    CPlatform* m_pPlatform = nullptr;
};

// The one application object, registered by its constructor (the first one made, while it
// lives); null when there is none.
CWinApp* AfxGetApp();

// Process entry used by main(): hands platform to the application object, makes it the
// platform dialogs are created with, and runs the instance on it. Returns the process exit
// code: what the platform's run returns, 1 without an application object.
int AfxWinMain(CPlatform& platform, int argc, char** argv);
