/*
 * Lets test code drive dialogs. RunModalWithDriver leaves a script in a global; the next backend
 * whose modal loop starts takes it, posts it as a task and runs it against its own driver. Message
 * boxes go to a hook while one is set, else to the base backend.
 */
#include "platform/qt/testing/QtTestPlatform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <utility>

#include "platform/qt/testing/QtDialogDriver.h"

namespace {

// Left by RunModalWithDriver for the modal loop it starts; only the window thread touches it.
std::function<void(CDialogDriver&)> g_fnModalScript;
MessageBoxHook g_pfnMessageBoxHook = nullptr;

class CQtTestBackend final : public CQtDialogBackend {
public:
    CQtTestBackend(CDialog& dlg, const DialogTemplate& tmpl)
        : CQtDialogBackend(dlg, tmpl), m_driver(*this) {}

    CDialogDriver& Driver() { return m_driver; }

    void ShowMessageBox(std::string_view text, std::string_view caption) override {
        if (g_pfnMessageBoxHook != nullptr) {
            g_pfnMessageBoxHook(caption, text);
            return;
        }
        CQtDialogBackend::ShowMessageBox(text, caption);
    }

protected:
    void OnModalLoopStarted() override {
        // The exchange empties the slot before the script runs, so a second dialog opened by the
        // script does not run it again.
        if (std::function<void(CDialogDriver&)> script = std::exchange(g_fnModalScript, nullptr)) {
            PostTask([this, script = std::move(script)] {
                script(m_driver);
                // The script may have ended the dialog itself; if not, it is ended here so the
                // modal loop does not go on waiting.
                if (!HasEnded()) {
                    EndModal(kDriverEndedDialog);
                }
            });
        }
    }

private:
    CQtDialogDriver m_driver;
};

}  // namespace

std::unique_ptr<CDialogBackend> CQtTestPlatform::CreateDialogBackend(CDialog& dlg,
                                                                     const DialogTemplate& tmpl) {
    // Only the null check uses this backend; it is destroyed before the test one is built.
    if (!CQtPlatform::CreateDialogBackend(dlg, tmpl)) {  // sets the toolkit up
        return nullptr;
    }
    return std::make_unique<CQtTestBackend>(dlg, tmpl);
}

int RunModalWithDriver(CDialog& dlg, std::function<void(CDialogDriver&)> script) {
    g_fnModalScript = std::move(script);
    const int nResult = dlg.DoModal();
    // Not taken when the dialog ended before its loop ran: it must not drive the next one.
    g_fnModalScript = nullptr;
    return nResult;
}

// Null when the dialog has no backend or one of another type. The driver is a member of the
// backend and dies with it.
CDialogDriver* DriverOf(const CDialog& dlg) {
    auto* pBackend = dynamic_cast<CQtTestBackend*>(dlg.Backend());
    return pBackend != nullptr ? &pBackend->Driver() : nullptr;
}

void SetMessageBoxHook(MessageBoxHook hook) {
    g_pfnMessageBoxHook = hook;
}

void ProcessPendingEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}
