/*
 * Implements the modal dialog as a thin layer over a backend that exists only while DoModal runs.
 * Calls on controls, slider, timer and tip go straight to that backend; without one, setters do
 * nothing and getters return an empty value. In the other direction the backend hands its messages
 * to Dispatch, which searches the message tables and then falls back to the default handling.
 */
#include "platform/Dialog.h"

#include <string>

#include "platform/ExecutablePath.h"

namespace {

// These two messages are shared by many controls, so an entry for them must also match on id and
// notification code.
bool IsControlMessage(UINT message) {
    return message == WM_COMMAND || message == WM_NOTIFY;
}

}  // namespace

std::string AppName() {
    return FileStem(ExecutablePath());
}

// Only a reference to the template is kept, so the template must outlive the dialog.
CDialog::CDialog(const DialogTemplate& tmpl) : m_template(tmpl) {}

CDialog::~CDialog() = default;

// The root of every table chain: the null base ends the walk in Dispatch, and with zero entries
// the null entry pointer is never read.
const MessageMap* CDialog::GetMessageMap() const {
    static const MessageMap s_map{nullptr, nullptr, 0};
    return &s_map;
}

int CDialog::DoModal() {
    // A backend that is still set means the dialog is already running, and creating another would
    // destroy the window in use.
    if (m_pBackend) {
        return -1;
    }
    CPlatform* pPlatform = AfxGetPlatform();
    if (pPlatform == nullptr) {
        return -1;
    }
    m_pBackend = pPlatform->CreateDialogBackend(*this, m_template);
    if (!m_pBackend) {
        return -1;
    }
    const int result = m_pBackend->RunModal();
    // The window goes here, after the result is saved, which also lets the same dialog run again.
    m_pBackend.reset();
    return result;
}

void CDialog::EndDialog(int result) {
    // The backend is only told to stop; it stays alive until RunModal has returned to DoModal.
    if (m_pBackend) {
        m_pBackend->EndModal(result);
    }
}

// Walks from the most derived table to the root and stops at the first match, so a derived entry
// hides a base entry for the same message.
LRESULT CDialog::Dispatch(const Message& msg) {
    for (const MessageMap* pMap = GetMessageMap(); pMap != nullptr; pMap = pMap->pBase) {
        for (int i = 0; i < pMap->nEntries; ++i) {
            const MessageMapEntry& e = pMap->pEntries[i];
            if (e.pfn == nullptr || e.message != msg.message) {
                continue;
            }
            // For example, a click on IDCANCEL passes the message test of an entry for IDOK but is
            // skipped here because the ids differ.
            if (IsControlMessage(msg.message) && (e.nId != msg.nId || e.nCode != msg.nCode)) {
                continue;
            }
            return e.pfn(*this, msg);
        }
    }
    // What the framework does for messages no table routes.
    if (msg.message == WM_INITDIALOG) {
        // Runs only if no table has an entry for WM_INITDIALOG; such an entry replaces this call.
        return OnInitDialog();
    }
    // Reached only by clicks no table took, so a dialog with its own IDOK entry gets no OnOK call
    // unless its handler makes one.
    if (msg.message == WM_COMMAND && msg.nCode == BN_CLICKED) {
        if (msg.nId == IDOK) {
            OnOK();
        } else if (msg.nId == IDCANCEL) {
            OnCancel();
        }
    }
    return 0;
}

void CDialog::SetDlgItemText(int id, std::string_view text) {
    if (m_pBackend) {
        m_pBackend->SetItemText(id, text);
    }
}

void CDialog::SetDlgItemInt(int id, int value) {
    SetDlgItemText(id, std::to_string(value));
}

int CDialog::IsDlgButtonChecked(int id) const {
    return m_pBackend ? m_pBackend->GetCheck(id) : 0;
}

std::string CDialog::GetDlgItemText(int id) const {
    return m_pBackend ? m_pBackend->GetItemText(id) : std::string();
}

void CDialog::SetWindowText(std::string_view text) {
    if (m_pBackend) {
        m_pBackend->SetTitle(text);
    }
}

std::string CDialog::GetWindowText() const {
    return m_pBackend ? m_pBackend->GetTitle() : std::string();
}

void CDialog::CheckDlgButton(int id, int check) {
    if (m_pBackend) {
        m_pBackend->SetCheck(id, check);
    }
}

void CDialog::EnableDlgItem(int id, bool enable) {
    if (m_pBackend) {
        m_pBackend->EnableItem(id, enable);
    }
}

bool CDialog::IsDlgItemEnabled(int id) const {
    return m_pBackend ? m_pBackend->IsItemEnabled(id) : false;
}

RECT CDialog::GetDlgItemRect(int id) const {
    return m_pBackend ? m_pBackend->GetItemRect(id) : RECT{0, 0, 0, 0};
}

void CDialog::MoveDlgItem(int id, const RECT& rc) {
    if (m_pBackend) {
        m_pBackend->MoveItem(id, rc);
    }
}

void CDialog::SetSliderRange(int id, int min, int max, bool redraw) {
    if (m_pBackend) {
        m_pBackend->SetSliderRange(id, min, max, redraw);
    }
}

void CDialog::SetSliderPos(int id, int pos, bool redraw) {
    if (m_pBackend) {
        m_pBackend->SetSliderPos(id, pos, redraw);
    }
}

int CDialog::GetSliderPos(int id) const {
    return m_pBackend ? m_pBackend->GetSliderPos(id) : 0;
}

// Either pointer may be null when the caller wants just one end; without a window both ends read
// 0.
void CDialog::GetSliderRange(int id, int* min, int* max) const {
    int nMin = 0;
    int nMax = 0;
    if (m_pBackend) {
        m_pBackend->GetSliderRange(id, &nMin, &nMax);
    }
    if (min != nullptr) {
        *min = nMin;
    }
    if (max != nullptr) {
        *max = nMax;
    }
}

void CDialog::SetIcon(HICON icon, bool bigIcon) {
    if (m_pBackend) {
        m_pBackend->SetIcon(icon, bigIcon);
    }
}

bool CDialog::IsIconic() const {
    return m_pBackend ? m_pBackend->IsIconic() : false;
}

void CDialog::MessageBox(std::string_view text) {
    if (m_pBackend) {
        m_pBackend->ShowMessageBox(text, AppName());
    }
}

// A reference cannot be null, so without a window callers get the dialog's own spare image.
// Nothing drawn there is carried over to a window created later.
CClientImage& CDialog::ClientImage() {
    return m_pBackend ? m_pBackend->ClientImage() : m_imgNoWindow;
}

void CDialog::Invalidate(const RECT& rc) {
    if (m_pBackend) {
        m_pBackend->Invalidate(rc);
    }
}

bool CDialog::SetTimer(UINT_PTR id, UINT ms) {
    return m_pBackend ? m_pBackend->SetTimer(id, ms) : false;
}

void CDialog::KillTimer(UINT_PTR id) {
    if (m_pBackend) {
        m_pBackend->KillTimer(id);
    }
}

void CDialog::ShowTip(POINT pt, std::string_view text) {
    if (m_pBackend) {
        m_pBackend->ShowTip(pt, text);
    }
}

void CDialog::HideTip() {
    if (m_pBackend) {
        m_pBackend->HideTip();
    }
}

void* CDialog::GetFrameReadyTarget(UINT message) {
    return m_pBackend ? m_pBackend->FrameReadyTarget(message) : nullptr;
}
