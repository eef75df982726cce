#include "tests/support/TestBackend.h"

namespace {

// Left by RunModalWithDriver for the modal loop it starts; only the window thread touches it.
std::function<void(CDialogDriver&)> g_fnModalScript;
MessageBoxHook g_pfnMessageBoxHook = nullptr;

}  // namespace

std::function<void(CDialogDriver&)> TakeModalScript() {
    return std::exchange(g_fnModalScript, nullptr);
}

MessageBoxHook InstalledMessageBoxHook() {
    return g_pfnMessageBoxHook;
}

int RunModalWithDriver(CDialog& dlg, std::function<void(CDialogDriver&)> script) {
    g_fnModalScript = std::move(script);
    const int nResult = dlg.DoModal();
    // Not taken when the dialog ended before its loop ran: it must not drive the next one.
    g_fnModalScript = nullptr;
    return nResult;
}

CDialogDriver* DriverOf(const CDialog& dlg) {
    auto* pHolder = dynamic_cast<CDriverHolder*>(dlg.Backend());
    return pHolder != nullptr ? &pHolder->Driver() : nullptr;
}

void SetMessageBoxHook(MessageBoxHook hook) {
    g_pfnMessageBoxHook = hook;
}
