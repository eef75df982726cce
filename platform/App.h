// Application object base: one global instance per program; its InitInstance runs the main
// dialog. The toolkit backend provides AfxWinMain(), which drives it.
#pragma once

#include <string>

class CDialog;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Returns false when the process should end once the instance has run.
    virtual bool InitInstance() { return true; }

    // Name under which the framework would keep settings (nothing is written). It becomes
    // the toolkit's organisation name.
    void SetRegistryKey(const std::string& key);
    const std::string& RegistryKey() const { return m_strRegistryKey; }

    CDialog* m_pMainWnd = nullptr;

private:
    std::string m_strRegistryKey;
};

// The one application object, registered by its constructor (the first one made, while it
// lives); null when there is none.
CWinApp* AfxGetApp();

// Process entry used by main(): sets up the toolkit and calls the app's InitInstance. Returns
// the process exit code: 0 once the instance has run, 1 without an application object.
int AfxWinMain(int argc, char** argv);
