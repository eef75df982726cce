// What the test platforms of every toolkit share: a dialog backend that comes with a driver,
// runs the script RunModalWithDriver left once its modal loop runs, and hands message boxes to
// the installed hook. Each toolkit's test platform creates it over its own backend and driver.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/Dialog.h"
#include "platform/DialogBackend.h"
#include "tests/support/DialogDriver.h"

// The script RunModalWithDriver left for the modal loop it starts; taken once.
std::function<void(CDialogDriver&)> TakeModalScript();
// The hook SetMessageBoxHook installed; null when none is.
MessageBoxHook InstalledMessageBoxHook();

// What DriverOf finds behind a dialog's backend.
class CDriverHolder {
public:
    virtual CDialogDriver& Driver() = 0;

protected:
    ~CDriverHolder() = default;
};

template <class TBackend, class TDriver>
class CTestBackend final : public TBackend, public CDriverHolder {
public:
    // The driver lives as long as the backend: handlers (WM_INITDIALOG, WM_DESTROY) may ask it
    // about the window too.
    CTestBackend(CDialog& dlg, const DialogTemplate& tmpl) : TBackend(dlg, tmpl), m_driver(*this) {}

    CDialogDriver& Driver() override { return m_driver; }

    void ShowMessageBox(std::string_view text, std::string_view caption) override {
        if (const MessageBoxHook hook = InstalledMessageBoxHook()) {
            hook(caption, text);
            return;
        }
        TBackend::ShowMessageBox(text, caption);
    }

protected:
    void OnModalLoopStarted() override {
        if (std::function<void(CDialogDriver&)> script = TakeModalScript()) {
            m_driver.PostTask([this, script = std::move(script)] {
                script(m_driver);
                if (!this->HasEnded()) {
                    this->EndModal(kDriverEndedDialog);
                }
            });
        }
    }

private:
    TDriver m_driver;
};

// The test platform of the toolkit the test program is built for (one per toolkit).
std::unique_ptr<CPlatform> MakeTestPlatform();
