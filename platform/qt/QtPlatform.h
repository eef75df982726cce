// The Qt 6 Widgets toolkit as the platform the viewer runs on.
#pragma once

#include "platform/DialogBackend.h"

class CQtPlatform : public CPlatform {
public:
    // Creates the QApplication (pixel geometry unscaled), runs app.InitInstance() and returns 0,
    // or 128 + the signal's number when SIGTERM, SIGINT or SIGHUP ended the program (it then
    // ends the way Exit does).
    int Run(CWinApp& app, int argc, char** argv) override;
    std::unique_ptr<CDialogBackend> CreateDialogBackend(CDialog& dlg,
                                                        const DialogTemplate& tmpl) override;
    // Becomes the toolkit's organisation name; nothing is written under it.
    void RegisterSettingsKey(std::string_view key) override;
};
