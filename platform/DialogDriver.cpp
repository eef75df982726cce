#include "platform/DialogDriver.h"

#include <utility>

namespace {

// Left by RunModalWithDriver for the modal loop it starts; only the window thread touches it.
std::function<void(CDialogDriver&)> g_fnModalScript;

}  // namespace

int RunModalWithDriver(CDialog& dlg, std::function<void(CDialogDriver&)> script) {
    g_fnModalScript = std::move(script);
    const int nResult = dlg.DoModal();
    // Not taken when the dialog ended before its loop ran: it must not drive the next one.
    g_fnModalScript = nullptr;
    return nResult;
}

std::function<void(CDialogDriver&)> TakeModalScript() {
    return std::exchange(g_fnModalScript, nullptr);
}
