// The Qt platform as dialog tests run it: every dialog window comes with a driver, scripts of
// RunModalWithDriver start once its modal loop runs, and message boxes can be captured.
#pragma once

#include "platform/qt/QtPlatform.h"

class CQtTestPlatform final : public CQtPlatform {
public:
    std::unique_ptr<CDialogBackend> CreateDialogBackend(CDialog& dlg,
                                                        const DialogTemplate& tmpl) override;
};
