#include "ui/MainDialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "camera/CameraApi.h"
#include "camera/LibrarySearch.h"
#include "pipeline/DepthTip.h"
#include "pipeline/Display.h"
#include "pipeline/StatusView.h"
#include "platform/DrawContext.h"
#include "res/Resource.h"
#include "ui/DialogFrame.h"
#include "ui/MainTemplate.h"

namespace {

// The image frame is resized to hold the 640 x 480 view with a 16-pixel margin.
constexpr int kImageFrameWidth = 672;
constexpr int kImageFrameHeight = 512;
constexpr int kViewInset = 16;
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;

constexpr int kDepthSliderMin = 200;
constexpr int kDepthSliderMax = 6000;

// Product types 0 and 1 measure less far than the others.
constexpr int kSliderMaxPType0 = 2999;
constexpr int kSliderMaxPType1 = 4999;

// Watches the stream once a second for frames and for the camera itself.
constexpr UINT_PTR kCameraWatchTimer = 1;
constexpr UINT kCameraWatchMs = 1000;

const CSteadyClock g_steadyClock;

}  // namespace

BEGIN_MESSAGE_MAP(CzolvEYE3DUSB_SampleDlg, CDialog)
ON_MESSAGE(WM_FRAME_READY, OnFrameReady)
ON_BN_CLICKED(IDOK, OnStartStop)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_DEPTH_SLIDER, OnDepthRangeDraw)
ON_BN_CLICKED(IDC_SHOW_RAW, OnShowRaw)
ON_BN_CLICKED(IDC_SHOW_OBJECT, OnShowObject)
ON_BN_CLICKED(IDC_SHOW_SEGMENT, OnShowSegment)
ON_BN_CLICKED(IDC_SHOW_TRACE, OnShowTrace)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

CzolvEYE3DUSB_SampleDlg::CzolvEYE3DUSB_SampleDlg()
    : CDialog(MainDialogTemplate()),
      m_hIcon(IconFromResource(IDR_MAINFRAME)),
      m_pClock(&g_steadyClock) {}

CzolvEYE3DUSB_SampleDlg::~CzolvEYE3DUSB_SampleDlg() {
    // Normally done on WM_DESTROY; here only if the window never got that far, so that g_cam
    // never keeps entries of a library that is gone.
    m_session.Close();
}

bool CzolvEYE3DUSB_SampleDlg::LoadCameraLibraryInto(CModule& module) {
    std::string why;
    if (LoadCameraLibrary(module, &why)) {
        return true;
    }
    // The message box only says that it failed; a missing file, a library for another
    // processor and a missing dependency all look alike there.
    std::fprintf(stderr, "%s: cannot load the camera library: %s\n", AppName().c_str(),
                 why.c_str());
    std::fflush(stderr);
    return false;
}

int CzolvEYE3DUSB_SampleDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, true);
    SetIcon(m_hIcon, false);

    const RECT rcFrame = GetDlgItemRect(IDC_IMAGE_FRAME);
    MoveDlgItem(IDC_IMAGE_FRAME, RECT{rcFrame.left, rcFrame.top, rcFrame.left + kImageFrameWidth,
                                      rcFrame.top + kImageFrameHeight});
    m_frame.view.m_rcView =
        RECT{rcFrame.left + kViewInset, rcFrame.top + kViewInset,
             rcFrame.left + kViewInset + kViewWidth, rcFrame.top + kViewInset + kViewHeight};

    CheckDlgButton(IDC_VGA, 1);

    SetSliderRange(IDC_DEPTH_SLIDER, kDepthSliderMin, kDepthSliderMax, false);
    SetSliderPos(IDC_DEPTH_SLIDER, m_frame.view.m_nDepthRange, true);
    SetDlgItemInt(IDC_DEPTH_VALUE, m_frame.view.m_nDepthRange);

    CheckDlgButton(IDC_SHOW_OBJECT, 1);
    CheckDlgButton(IDC_SHOW_TRACE, 1);

    bool bBuffers = true;
    if (m_frame.m_frameBuf[0] == nullptr) {
        bBuffers = AllocateFrameBuffers();
        if (!bBuffers) {
            MessageBox("Memory allocation error");
        }
    }
    // The depth under the mouse needs its own copy of each frame's small image. Without the
    // memory for it the viewer runs as it does otherwise, only without the tip.
    if (bBuffers) {
        m_frame.m_smallCopy.Allocate();
    }

    // Without buffers the camera has nowhere to write, so the connection is not opened and
    // the dialog runs as it does without a library.
    if (!bBuffers) {
        m_session.Unload();
    } else if (!OpenCamera()) {
        return -1;
    }

    int nSliderMax = kDepthSliderMax;
    if (g_nPType == 0) {
        nSliderMax = kSliderMaxPType0;
    } else if (g_nPType == 1) {
        nSliderMax = kSliderMaxPType1;
    }
    SetSliderRange(IDC_DEPTH_SLIDER, kDepthSliderMin, nSliderMax, false);

    m_session.ApplySettings(CurrentSettings());
    return 1;
}

bool CzolvEYE3DUSB_SampleDlg::AllocateFrameBuffers() {
    for (FrameBufferPtr& fb : m_frame.m_frameBuf) {
        fb = AllocFrameBuffer();  // zero-filled, header written
        if (fb == nullptr) {
            FreeFrameBuffers();
            return false;
        }
    }
    return true;
}

void CzolvEYE3DUSB_SampleDlg::FreeFrameBuffers() {
    for (FrameBufferPtr& fb : m_frame.m_frameBuf) {
        fb.reset();
    }
}

bool CzolvEYE3DUSB_SampleDlg::OpenCamera() {
    if (!LoadCameraLibraryInto(m_session.Library())) {
        m_session.Unload();
        // Names the file this system loads: the one the user has to put in place.
        MessageBox(std::string(kCameraLibraryName) + " load error!");
        return true;
    }
    FrameBuffer* pBuf[3] = {m_frame.m_frameBuf[0].get(), m_frame.m_frameBuf[1].get(),
                            m_frame.m_frameBuf[2].get()};
    switch (m_session.Open(GetFrameReadyTarget(WM_FRAME_READY), WM_FRAME_READY, pBuf)) {
        case CameraOpen::kNoCamera:
            MessageBox("Please connect zolvEYE 3D USB Camera to run!");
            return false;
        case CameraOpen::kInitFailed:
            MessageBox("Error Initilizing zolvEYE Camera!");
            m_session.Unload();
            return true;
        case CameraOpen::kOpened:
        case CameraOpen::kNoConnection:
            break;
    }
    return true;
}

CameraSettings CzolvEYE3DUSB_SampleDlg::CurrentSettings() const {
    CameraSettings settings;
    settings.bQvga = IsDlgButtonChecked(IDC_VGA) != 0 ? 0 : 1;
    settings.nZoom = m_nZoom;
    settings.nDepthRange = m_frame.view.m_nDepthRange;
    return settings;
}

void CzolvEYE3DUSB_SampleDlg::OnDestroy() {
    CDialog::OnDestroy();
    m_session.Close();
    FreeFrameBuffers();
    // The tip goes with the window.
    m_bTipShown = 0;
    m_bPointerIn = 0;
}

LRESULT CzolvEYE3DUSB_SampleDlg::OnFrameReady(WPARAM, LPARAM) {
    m_session.FrameArrived(m_pClock->GetTickCount());
    CDrawContext dc(ClientImage());
    RunFrame(g_cam, m_frame, m_session.Table(), dc, *this, *m_pClock);
    const RECT rcDirty = dc.TakeDirtyRect();
    if (rcDirty.right > rcDirty.left && rcDirty.bottom > rcDirty.top) {
        Invalidate(rcDirty);
    }
    // A pointer resting over the view reads the new frame's depth.
    UpdateDepthTip();
    return 0;
}

void CzolvEYE3DUSB_SampleDlg::OnStartStop() {
    if (m_session.IsCameraGone() && !m_session.IsRunning()) {
        // One try, never a wait: the camera is back and streams again, or the view says not.
        m_session.ResumeOnReturn();
        if (!m_session.IsCameraThere() || !ReopenCamera()) {
            ShowViewStatus("CAMERA STILL DISCONNECTED");
        }
        return;
    }
    m_frame.rate.m_nFrameCount = 0;
    m_frame.rate.m_nLastClock = m_pClock->GetTickCount();

    if (!m_session.IsRunning()) {
        const bool bWatch = m_session.Start(CurrentSettings(), m_frame.rate.m_nLastClock);
        EnableDlgItem(IDC_VGA, false);
        EnableDlgItem(IDC_QVGA, false);
        if (bWatch) {
            SetTimer(kCameraWatchTimer, kCameraWatchMs);
        }
    } else {
        const bool bEndWatch = m_session.Stop();
        EnableDlgItem(IDC_VGA, true);
        EnableDlgItem(IDC_QVGA, true);
        // A stopped stream has no rate; the last picture stays.
        SetDlgItemInt(IDC_FPS, 0);
        if (bEndWatch) {
            KillTimer(kCameraWatchTimer);
        }
    }
    SetDlgItemText(IDOK, m_session.IsRunning() ? "Stop" : "Start");
}

void CzolvEYE3DUSB_SampleDlg::OnDepthRangeDraw(NMHDR*, LRESULT* pResult) {
    if (pResult != nullptr) {
        *pResult = CDRF_DODEFAULT;
    }
    const int nPos = GetSliderPos(IDC_DEPTH_SLIDER);
    m_frame.view.m_nDepthRange = nPos;
    SetDlgItemInt(IDC_DEPTH_VALUE, nPos);
    m_session.SetDepthRange(nPos);
}

void CzolvEYE3DUSB_SampleDlg::OnShowRaw() {
    m_frame.view.m_bShowRaw = IsDlgButtonChecked(IDC_SHOW_RAW);
}

void CzolvEYE3DUSB_SampleDlg::OnShowObject() {
    m_frame.view.m_bShowObject = IsDlgButtonChecked(IDC_SHOW_OBJECT);
}

void CzolvEYE3DUSB_SampleDlg::OnShowSegment() {
    m_frame.view.m_bShowSegment = IsDlgButtonChecked(IDC_SHOW_SEGMENT);
    // The next tracked centre becomes the selection again.
    m_frame.pick.m_ptSelect = POINT{0, 0};
}

void CzolvEYE3DUSB_SampleDlg::OnShowTrace() {
    m_frame.view.m_bShowTrace = IsDlgButtonChecked(IDC_SHOW_TRACE);
}

void CzolvEYE3DUSB_SampleDlg::OnLButtonDown(unsigned nFlags, POINT point) {
    // Strictly inside: a click on the view's border line picks nothing.
    const RECT& rcView = m_frame.view.m_rcView;
    if (rcView.left < point.x && point.x < rcView.right && rcView.top < point.y &&
        point.y < rcView.bottom) {
        m_frame.pick.m_ptSelect = POINT{point.x - rcView.left, point.y - rcView.top};
        m_frame.pick.m_bPickPending = 1;
    }
    // A click hides the tip, as it hides any tip, until the pointer moves again.
    m_bTipDismissed = 1;
    UpdateDepthTip();
    CDialog::OnLButtonDown(nFlags, point);
}

void CzolvEYE3DUSB_SampleDlg::OnMouseMove(unsigned, POINT point) {
    m_ptPointer = point;
    m_bPointerIn = 1;
    m_bTipDismissed = 0;
    UpdateDepthTip();
}

void CzolvEYE3DUSB_SampleDlg::OnMouseLeave() {
    m_bPointerIn = 0;
    UpdateDepthTip();
}

void CzolvEYE3DUSB_SampleDlg::UpdateDepthTip() {
    DepthTip tip;
    if (m_bPointerIn != 0 && m_bTipDismissed == 0) {
        const FrameBuffer* pDisplay = m_frame.m_frameBuf[kDisplayBuffer].get();
        const FrameSize shown = pDisplay != nullptr ? ReadFrameSize(*pDisplay) : FrameSize{0, 0};
        tip = DepthTipAt(m_frame.m_smallCopy, shown, m_frame.view.m_rcView, m_ptPointer,
                         m_session.IsCameraGone());
    }
    if (!tip.bShow) {
        if (m_bTipShown != 0) {
            HideTip();
            m_bTipShown = 0;
        }
        return;
    }
    if (m_bTipShown != 0 && m_ptTip.x == m_ptPointer.x && m_ptTip.y == m_ptPointer.y &&
        std::strcmp(m_tip.text, tip.text) == 0) {
        return;
    }
    ShowTip(m_ptPointer, tip.text);
    m_bTipShown = 1;
    m_ptTip = m_ptPointer;
    m_tip = tip;
}

void CzolvEYE3DUSB_SampleDlg::OnPaint() {
    // The window shows the client image itself, minimised or not; there is no icon to draw
    // into a minimised client area on this platform.
    CDialog::OnPaint();
}

void CzolvEYE3DUSB_SampleDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kCameraWatchTimer) {
        WatchCamera();
    }
}

void CzolvEYE3DUSB_SampleDlg::WatchCamera() {
    switch (m_session.Watch(m_pClock->GetTickCount())) {
        case CameraWatch::kStopWatching:
            KillTimer(kCameraWatchTimer);
            break;
        case CameraWatch::kBack:
            ReopenCamera();
            break;
        case CameraWatch::kFine:
            break;
        case CameraWatch::kNoFrames:
            SetDlgItemInt(IDC_FPS, 0);
            break;
        case CameraWatch::kNoFramesLong:
            // Connected, yet nothing comes; the next frame paints over the line.
            SetDlgItemInt(IDC_FPS, 0);
            ShowViewStatus("NO FRAMES FROM THE CAMERA");
            break;
        case CameraWatch::kGone:
            SetDlgItemInt(IDC_FPS, 0);
            OnCameraGone();
            break;
    }
}

void CzolvEYE3DUSB_SampleDlg::OnCameraGone() {
    // The session stopped the stream as Stop stops it; the timer goes on looking for the camera.
    EnableDlgItem(IDC_VGA, true);
    EnableDlgItem(IDC_QVGA, true);
    SetDlgItemText(IDOK, "Start");
    ShowViewStatus("CAMERA DISCONNECTED");
    UpdateDepthTip();
    // Said once, where a user starting the viewer from a terminal sees it; no message box
    // that would stack up while nobody answers.
    std::fprintf(stderr, "%s: the camera was disconnected; waiting for it\n", AppName().c_str());
    std::fflush(stderr);
}

bool CzolvEYE3DUSB_SampleDlg::ReopenCamera() {
    // The settings the connection had: resolution and depth table as the radio buttons say,
    // zoom, depth range and near mode.
    if (!m_session.Reopen(CurrentSettings())) {
        return false;  // still gone; the next tick tries again
    }
    UpdateDepthTip();
    KillTimer(kCameraWatchTimer);
    if (m_session.TakeResume()) {
        OnStartStop();  // starts the stream and the watch again
    }
    return true;
}

void CzolvEYE3DUSB_SampleDlg::ShowViewStatus(std::string_view text) {
    CDrawContext dc(ClientImage());
    // From the last picture each time, so that a second message replaces the first.
    if (const FrameBuffer* pDisplay = m_frame.m_frameBuf[kDisplayBuffer].get()) {
        ShowFrameMirrored(dc, *pDisplay, m_frame.view.m_rcView);
    }
    DrawViewStatus(dc, m_frame.view.m_rcView, text);
    const RECT rcDirty = dc.TakeDirtyRect();
    if (rcDirty.right > rcDirty.left && rcDirty.bottom > rcDirty.top) {
        Invalidate(rcDirty);
    }
}

HICON CzolvEYE3DUSB_SampleDlg::OnQueryDragIcon() {
    return m_hIcon;
}
