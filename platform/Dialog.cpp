#include "platform/Dialog.h"

#include <errno.h>
#include <unistd.h>

#include <string>

#include "res/Resource.h"

namespace {

MessageBoxHook g_pfnMessageBoxHook = nullptr;

bool IsControlMessage(unsigned int message) {
    return message == WM_COMMAND || message == WM_NOTIFY;
}

// File name without directory and without the last extension (a leading dot is part of the
// name, not an extension).
std::string StemOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    g_pfnMessageBoxHook = hook;
}

bool CallMessageBoxHook(std::string_view caption, std::string_view text) {
    if (g_pfnMessageBoxHook == nullptr) {
        return false;
    }
    g_pfnMessageBoxHook(caption, text);
    return true;
}

std::string AppName() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    if (n > 0 && static_cast<size_t>(n) < sizeof buf) {
        std::string_view path(buf, static_cast<size_t>(n));
        // An executable replaced on disk while it runs (a rebuild) is reported with this suffix.
        constexpr std::string_view kDeleted = " (deleted)";
        if (path.size() > kDeleted.size() &&
            path.substr(path.size() - kDeleted.size()) == kDeleted) {
            path.remove_suffix(kDeleted.size());
        }
        return StemOf(path);
    }
    // No /proc: the name the process was started under is the next best thing.
    return StemOf(program_invocation_short_name != nullptr ? program_invocation_short_name : "");
}

CDialog::CDialog(const DialogTemplate& tmpl) : m_template(tmpl) {}

CDialog::~CDialog() = default;

const MessageMap* CDialog::GetMessageMap() const {
    static const MessageMap s_map{nullptr, nullptr, 0};
    return &s_map;
}

int CDialog::DoModal() {
    if (m_pBackend) {
        return -1;
    }
    m_pBackend = CreateDialogBackend(*this, m_template);
    if (!m_pBackend) {
        return -1;
    }
    const int result = m_pBackend->RunModal();
    m_pBackend.reset();
    return result;
}

void CDialog::EndDialog(int result) {
    if (m_pBackend) {
        m_pBackend->EndModal(result);
    }
}

LRESULT CDialog::Dispatch(const Message& msg) {
    for (const MessageMap* pMap = GetMessageMap(); pMap != nullptr; pMap = pMap->pBase) {
        for (int i = 0; i < pMap->nEntries; ++i) {
            const MessageMapEntry& e = pMap->pEntries[i];
            if (e.pfn == nullptr || e.message != msg.message) {
                continue;
            }
            if (IsControlMessage(msg.message) && (e.nId != msg.nId || e.nCode != msg.nCode)) {
                continue;
            }
            return e.pfn(*this, msg);
        }
    }
    // What the framework does for messages no table routes.
    if (msg.message == WM_INITDIALOG) {
        return OnInitDialog();
    }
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
    const std::string caption = AppName();
    if (CallMessageBoxHook(caption, text)) {
        return;
    }
    if (m_pBackend) {
        m_pBackend->ShowMessageBox(text, caption);
    }
}

CClientImage& CDialog::ClientImage() {
    return m_pBackend ? m_pBackend->ClientImage() : m_imgNoWindow;
}

void CDialog::Invalidate(const RECT& rc) {
    if (m_pBackend) {
        m_pBackend->Invalidate(rc);
    }
}

ZolvMessagePort* CDialog::GetMessagePort() {
    return m_pBackend ? m_pBackend->MessagePort() : nullptr;
}
