// Application object base: one global instance per program; its InitInstance runs the main
// dialog. The toolkit backend provides WinMainLike() which drives it.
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

    // Name under which the framework would keep settings (nothing is written).
    void SetRegistryKey(const std::string& key);

    CDialog* m_pMainWnd = nullptr;
};

// The one application object, registered by its constructor.
CWinApp* AfxGetApp();

// Process entry used by main(): sets up the toolkit and calls the app's InitInstance.
int AfxWinMain(int argc, char** argv);
