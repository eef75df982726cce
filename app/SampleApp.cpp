#include "app/SampleApp.h"

#include "ui/MainDialog.h"

CzolvEYE3DUSB_SampleApp g_theApp;

bool CzolvEYE3DUSB_SampleApp::InitInstance() {
    // Only the name is registered; the viewer keeps no settings.
    SetRegistryKey("Local AppWizard-Generated Applications");

    CzolvEYE3DUSB_SampleDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;

    // The dialog has closed: end the process rather than start a message pump.
    return false;
}
