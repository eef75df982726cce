/*
 * Runs the player's window: buttons, keys, slider and timer each pick a frame number and hand it
 * to Show, which draws it through m_player and brings slider, position and labels into line.
 * m_nFrame is the frame last shown, and the handlers step from it. Playing is a chain of timers:
 * OnTimer shows the next frame, then arms the timer anew with that frame's own gap. Until
 * OnInitDialog has opened the recording, m_bOpened keeps the buttons, keys and slider from
 * touching it.
 */
#include "zolvplay/PlayerDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "zolvplay/PlayerTemplate.h"

namespace {

constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;
// A recording whose times do not step forward plays at 30 frames a second.
constexpr double kDefaultGapMs = 1000.0 / 30.0;

// The last part of a folder's path (trailing separators left off): the title names it.
std::string FolderName(const std::string& path) {
    // "/a/b/" gives "b": end is 3, the separator before it 2. A path of separators alone is
    // returned whole.
    const size_t end = path.find_last_not_of("/\\");
    if (end == std::string::npos) {
        return path;
    }
    const size_t start = path.find_last_of("/\\", end);
    return path.substr(start == std::string::npos ? 0 : start + 1,
                       end + 1 - (start == std::string::npos ? 0 : start + 1));
}

template <size_t N>
std::string_view TextOf(const char (&text)[N]) {
    // strnlen stops at N, so a label that fills its array without a terminator is not read past
    // the end.
    return std::string_view(text, strnlen(text, N));
}

}  // namespace

BEGIN_MESSAGE_MAP(CPlayerDlg, CDialog)
ON_BN_CLICKED(IDC_PLAY_PAUSE, OnPlayPause)
ON_BN_CLICKED(IDC_PLAY_BACK, OnBack)
ON_BN_CLICKED(IDC_PLAY_FORWARD, OnForward)
ON_BN_CLICKED(IDC_PLAY_FIRST, OnFirst)
ON_BN_CLICKED(IDC_PLAY_LAST, OnLast)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_PLAY_SLIDER, OnSliderDraw)
ON_WM_TIMER()
END_MESSAGE_MAP()

CPlayerDlg::CPlayerDlg(std::string folder, size_t nStartFrame)
    : CDialog(PlayerDialogTemplate()), m_strFolder(std::move(folder)), m_nStartFrame(nStartFrame) {}

int CPlayerDlg::OnInitDialog() {
    m_rcView = RECT{kPlayerViewLeft, kPlayerViewTop, kPlayerViewLeft + kViewWidth,
                    kPlayerViewTop + kViewHeight};
    std::string err;
    // The order matters: Init takes the depth table out of the opened source.
    if (!m_source.Open(m_strFolder, &err) || !m_player.Init(&err)) {
        m_bFailed = true;
        MessageBox(err);
        EndDialog(1);
        return 1;
    }
    m_bOpened = true;
    SetWindowText(FolderName(m_strFolder) + " - zolvEYE player");
    m_player.View().m_rcView = m_rcView;
    // The cap of 1u << 30 keeps the last position within int.
    SetSliderRange(IDC_PLAY_SLIDER, 0, int(std::min<size_t>(m_source.Count() - 1, 1u << 30)),
                   false);
    Show(std::min(m_nStartFrame, m_source.Count() - 1));
    return 1;
}

void CPlayerDlg::Show(size_t n) {
    CDrawContext dc(ClientImage());
    FrameLabels labels;
    std::string err;
    if (!m_player.ShowFrame(n, dc, &labels, &err)) {
        SetPlaying(false);
        m_bFailed = true;
        MessageBox(err);
        return;
    }
    // Set before the slider moves: OnSliderDraw compares the slider's position with m_nFrame, and
    // an old number there would make it call Show again.
    m_nFrame = n;
    SetSliderPos(IDC_PLAY_SLIDER, int(n), true);
    char text[96];
    std::snprintf(text, sizeof text, "frame %zu of %zu   %.3f s", n, m_source.Count(),
                  m_source.TimeMs(n) / 1000.0);
    SetDlgItemText(IDC_PLAY_POSITION, text);
    const OverlayLabels* points = m_player.Points();
    SetDlgItemText(IDC_PLAY_PEAK, points != nullptr ? TextOf(points->peakPoint) : "");
    SetDlgItemText(IDC_PLAY_CENTER, points != nullptr ? TextOf(points->centerPoint) : "");
    const RECT rcDirty = dc.TakeDirtyRect();
    if (rcDirty.right > rcDirty.left && rcDirty.bottom > rcDirty.top) {
        Invalidate(rcDirty);
    }
}

void CPlayerDlg::SetPlaying(bool bPlaying) {
    m_bPlaying = bPlaying;
    SetDlgItemText(IDC_PLAY_PAUSE, bPlaying ? "Pause" : "Play");
    if (bPlaying) {
        ArmTimer();
    } else {
        KillTimer(kPlayTimer);
    }
}

// The gap is the recorded time to the next frame, held between 1 ms and 10 s: frames at 100 and
// 140 ms give 40 ms, a 25 s pause gives 10 s. The last frame has no next one and gets the default
// gap, after which OnTimer stops playing.
void CPlayerDlg::ArmTimer() {
    double gap = kDefaultGapMs;
    if (m_nFrame + 1 < m_source.Count()) {
        const double step = m_source.TimeMs(m_nFrame + 1) - m_source.TimeMs(m_nFrame);
        if (std::isfinite(step) && step > 0.0) {
            gap = std::min(step, 10000.0);
        }
    }
    SetTimer(kPlayTimer, UINT(std::max(1.0, gap)));
}

void CPlayerDlg::OnPlayPause() {
    if (!m_bOpened) {
        return;
    }
    // Play from the last frame starts over.
    if (!m_bPlaying && m_nFrame + 1 >= m_source.Count()) {
        Show(0);
    }
    SetPlaying(!m_bPlaying);
}

void CPlayerDlg::OnBack() {
    if (m_bOpened && m_nFrame > 0) {
        SetPlaying(false);
        Show(m_nFrame - 1);
    }
}

void CPlayerDlg::OnForward() {
    if (m_bOpened && m_nFrame + 1 < m_source.Count()) {
        SetPlaying(false);
        Show(m_nFrame + 1);
    }
}

void CPlayerDlg::OnFirst() {
    if (m_bOpened) {
        SetPlaying(false);
        Show(0);
    }
}

void CPlayerDlg::OnLast() {
    if (m_bOpened) {
        SetPlaying(false);
        Show(m_source.Count() - 1);
    }
}

size_t CPlayerDlg::FrameOneSecondAway(int direction) const {
    constexpr double kSecondMs = 1000.0;
    const double from = m_source.TimeMs(m_nFrame);
    size_t n = m_nFrame;
    while ((direction < 0 && n > 0) || (direction > 0 && n + 1 < m_source.Count())) {
        n = direction < 0 ? n - 1 : n + 1;
        // Times that do not step forward still move a frame per key at least.
        if (!(std::fabs(m_source.TimeMs(n) - from) < kSecondMs)) {
            break;
        }
    }
    return n;
}

bool CPlayerDlg::PreTranslateMessage(const Message& msg) {
    if (msg.message != WM_KEYDOWN || !m_bOpened) {
        return false;
    }
    switch (msg.wParam) {
        case VK_SPACE:
            OnPlayPause();
            return true;
        case VK_LEFT:
            OnBack();
            return true;
        case VK_RIGHT:
            OnForward();
            return true;
        case VK_HOME:
            OnFirst();
            return true;
        case VK_END:
            OnLast();
            return true;
        case VK_PRIOR:
        case VK_NEXT: {
            const size_t n = FrameOneSecondAway(msg.wParam == VK_PRIOR ? -1 : 1);
            // At either end of the recording nothing moves, and playing is left as it was.
            if (n != m_nFrame) {
                SetPlaying(false);
                Show(n);
            }
            return true;
        }
        default:
            return false;
    }
}

// A drag is noticed here, when the slider redraws: its position is read back and shown if it
// differs from m_nFrame. Playing is not stopped, so it goes on from the new place.
void CPlayerDlg::OnSliderDraw(NMHDR*, LRESULT* pResult) {
    if (pResult != nullptr) {
        *pResult = CDRF_DODEFAULT;
    }
    if (!m_bOpened) {
        return;
    }
    const int pos = GetSliderPos(IDC_PLAY_SLIDER);
    if (pos >= 0 && size_t(pos) < m_source.Count() && size_t(pos) != m_nFrame) {
        Show(size_t(pos));
    }
}

void CPlayerDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kPlayTimer || !m_bPlaying) {
        return;
    }
    if (m_nFrame + 1 >= m_source.Count()) {
        SetPlaying(false);
        return;
    }
    Show(m_nFrame + 1);
    // Show stops playing when the frame cannot be shown; arming then would start the timer again.
    if (m_bPlaying) {
        ArmTimer();
    }
}
