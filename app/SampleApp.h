// The application object: runs the main dialog once and then lets the process end.
#pragma once

#include "platform/App.h"

class CzolvEYE3DUSB_SampleApp : public CWinApp {
public:
    CzolvEYE3DUSB_SampleApp() = default;

    bool InitInstance() override;
};

extern CzolvEYE3DUSB_SampleApp g_theApp;
