#include "platform/win32/testing/Win32TestPlatform.h"

#include <utility>

#include "platform/win32/testing/Win32DialogDriver.h"

namespace {

// Left by RunModalWithDriver for the modal loop it starts; only the window thread touches it.
std::function<void(CDialogDriver&)> g_fnModalScript;
MessageBoxHook g_pfnMessageBoxHook = nullptr;

class CWin32TestBackend final : public CWin32DialogBackend {
public:
    // The driver lives as long as the backend: handlers (WM_INITDIALOG, WM_DESTROY) may ask it
    // about the window too.
    CWin32TestBackend(CDialog& dlg, const DialogTemplate& tmpl)
        : CWin32DialogBackend(dlg, tmpl), m_driver(*this) {}

    CDialogDriver& Driver() { return m_driver; }

    void ShowMessageBox(std::string_view text, std::string_view caption) override {
        if (g_pfnMessageBoxHook != nullptr) {
            g_pfnMessageBoxHook(caption, text);
            return;
        }
        CWin32DialogBackend::ShowMessageBox(text, caption);
    }

protected:
    void OnModalLoopStarted() override {
        if (std::function<void(CDialogDriver&)> script = std::exchange(g_fnModalScript, nullptr)) {
            m_driver.PostTask([this, script = std::move(script)] {
                script(m_driver);
                if (!HasEnded()) {
                    EndModal(kDriverEndedDialog);
                }
            });
        }
    }

private:
    CWin32DialogDriver m_driver;
};

}  // namespace

std::unique_ptr<CDialogBackend> CWin32TestPlatform::CreateDialogBackend(
    CDialog& dlg, const DialogTemplate& tmpl) {
    CWin32Platform::CreateDialogBackend(dlg, tmpl);  // sets the common controls up
    return std::make_unique<CWin32TestBackend>(dlg, tmpl);
}

int RunModalWithDriver(CDialog& dlg, std::function<void(CDialogDriver&)> script) {
    g_fnModalScript = std::move(script);
    const int nResult = dlg.DoModal();
    // Not taken when the dialog ended before its loop ran: it must not drive the next one.
    g_fnModalScript = nullptr;
    return nResult;
}

CDialogDriver* DriverOf(const CDialog& dlg) {
    auto* pBackend = dynamic_cast<CWin32TestBackend*>(dlg.Backend());
    return pBackend != nullptr ? &pBackend->Driver() : nullptr;
}

void SetMessageBoxHook(MessageBoxHook hook) {
    g_pfnMessageBoxHook = hook;
}

void ProcessPendingEvents() {
    PumpWindowMessages(nullptr);
}
