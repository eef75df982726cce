#include "ui/MainDialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "camera/CameraApi.h"
#include "pipeline/DepthTip.h"
#include "pipeline/Display.h"
#include "pipeline/FrameHandler.h"
#include "pipeline/StatusView.h"
#include "platform/DrawContext.h"
#include "res/Resource.h"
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
constexpr int kNearLimitMm = 200;

// Product types 0 and 1 measure less far than the others.
constexpr int kSliderMaxPType0 = 2999;
constexpr int kSliderMaxPType1 = 4999;

constexpr int kInitArg3 = -1;
constexpr int kInitArg4 = 30;

// Watches the stream once a second for frames and for the camera itself.
constexpr UINT_PTR kCameraWatchTimer = 1;
constexpr UINT kCameraWatchMs = 1000;
constexpr int kNoFramesMs = 1000;
// A connected camera without a frame for this long says so in the view.
constexpr int kNoFramesStatusMs = 3000;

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
    : CDialog(MainDialogTemplate()), m_pClock(&g_steadyClock) {}

CzolvEYE3DUSB_SampleDlg::~CzolvEYE3DUSB_SampleDlg() {
    // Normally done on WM_DESTROY; here only if the window never got that far, so that g_cam
    // never keeps entries of a library that is gone.
    CloseCamera();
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
    m_rcView = RECT{rcFrame.left + kViewInset, rcFrame.top + kViewInset,
                    rcFrame.left + kViewInset + kViewWidth, rcFrame.top + kViewInset + kViewHeight};

    CheckDlgButton(IDC_VGA, 1);

    SetSliderRange(IDC_DEPTH_SLIDER, kDepthSliderMin, kDepthSliderMax, false);
    SetSliderPos(IDC_DEPTH_SLIDER, m_nDepthRange, true);
    SetDlgItemInt(IDC_DEPTH_VALUE, m_nDepthRange);

    CheckDlgButton(IDC_SHOW_OBJECT, 1);
    CheckDlgButton(IDC_SHOW_TRACE, 1);

    bool bBuffers = true;
    if (m_frameBuf[0] == nullptr) {
        bBuffers = AllocateFrameBuffers();
        if (!bBuffers) {
            MessageBox("Memory allocation error");
        }
    }
    // The depth under the mouse needs its own copy of each frame's small image. Without the
    // memory for it the viewer runs as it does otherwise, only without the tip.
    if (bBuffers) {
        m_smallCopy.Allocate();
    }

    // Without buffers the camera has nowhere to write, so the connection is not opened and
    // the dialog runs as it does without a library.
    if (!bBuffers) {
        g_cam = CameraApi{};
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

    if (g_cam.ZOLV_SetResolution != nullptr) {
        g_cam.ZOLV_SetResolution(0, 640, 480);
    }
    if (g_cam.ZOLV_SetZoom != nullptr) {
        g_cam.ZOLV_SetZoom(m_nZoom);
    }
    if (g_cam.ZOLV_SetDepthRange != nullptr) {
        g_cam.ZOLV_SetDepthRange(kNearLimitMm, m_nDepthRange);
    }
    if (g_cam.ZOLV_SetEnableNear != nullptr) {
        g_cam.ZOLV_SetEnableNear(1);
    }
    if (g_cam.ZOLV_LoadZDTable != nullptr) {
        m_nZdType = g_cam.ZOLV_LoadZDTable(m_zdTable.data(), 0);
    }
    return 1;
}

bool CzolvEYE3DUSB_SampleDlg::AllocateFrameBuffers() {
    for (FrameBufferPtr& fb : m_frameBuf) {
        fb = AllocFrameBuffer();  // zero-filled, header written
        if (fb == nullptr) {
            FreeFrameBuffers();
            return false;
        }
    }
    return true;
}

void CzolvEYE3DUSB_SampleDlg::FreeFrameBuffers() {
    for (FrameBufferPtr& fb : m_frameBuf) {
        fb.reset();
    }
}

bool CzolvEYE3DUSB_SampleDlg::OpenCamera() {
    if (!LoadCameraLibraryInto(m_hCamLib)) {
        m_hCamLib.Free();
        g_cam = CameraApi{};
        MessageBox("zolvEYE_CAM.dll load error!");
        return true;
    }
    if (g_cam.InitZolvCam == nullptr) {
        return true;
    }
    if (g_cam.ZOLV_IsCameraConnected != nullptr && g_cam.ZOLV_IsCameraConnected() == 0) {
        MessageBox("Please connect zolvEYE 3D USB Camera to run!");
        return false;
    }

    g_nPType = g_cam.ZOLV_GetPType != nullptr ? g_cam.ZOLV_GetPType(0) : 0;
    g_nCamMode = g_nPType != 0 ? 2 : 0;

    const int nResult = g_cam.InitZolvCam(GetFrameReadyTarget(WM_FRAME_READY), WM_FRAME_READY,
                                          kInitArg3, kInitArg4, m_frameBuf[0].get(),
                                          m_frameBuf[1].get(), m_frameBuf[2].get(), g_nCamMode);
    if (nResult == 0) {
        MessageBox("Error Initilizing zolvEYE Camera!");
        UnloadCameraLibrary(m_hCamLib);
    }
    return true;
}

void CzolvEYE3DUSB_SampleDlg::CloseCamera() {
    if (m_hCamLib.IsLoaded()) {
        if (g_cam.ZOLV_StopCam != nullptr) {
            g_cam.ZOLV_StopCam(0);
        }
        if (g_cam.ExitZolvCam != nullptr) {
            g_cam.ExitZolvCam();
        }
        // The entries are cleared but the library stays mapped until the process ends: a
        // thread of its own may still run after ExitZolvCam returned.
        UnloadCameraLibrary(m_hCamLib);
    }
}

void CzolvEYE3DUSB_SampleDlg::OnDestroy() {
    CDialog::OnDestroy();
    CloseCamera();
    FreeFrameBuffers();
    // The tip goes with the window.
    m_bTipShown = 0;
    m_bPointerIn = 0;
}

LRESULT CzolvEYE3DUSB_SampleDlg::OnFrameReady(WPARAM, LPARAM) {
    m_nLastFrameClock = m_pClock->GetTickCount();
    CDrawContext dc(ClientImage());
    HandleFrameReady(g_cam, *this, dc, *this, *m_pClock);
    const RECT rcDirty = dc.TakeDirtyRect();
    if (rcDirty.right > rcDirty.left && rcDirty.bottom > rcDirty.top) {
        Invalidate(rcDirty);
    }
    // A pointer resting over the view reads the new frame's depth.
    UpdateDepthTip();
    return 0;
}

void CzolvEYE3DUSB_SampleDlg::OnStartStop() {
    if (m_bCameraGone != 0 && m_bRunning == 0) {
        // One try, never a wait: the camera is back and streams again, or the view says not.
        m_bResumeOnReturn = 1;
        if (g_cam.ZOLV_IsCameraConnected == nullptr || g_cam.ZOLV_IsCameraConnected() == 0 ||
            !ReopenCamera()) {
            ShowViewStatus("CAMERA STILL DISCONNECTED");
        }
        return;
    }
    m_nFrameCount = 0;
    m_nLastClock = m_pClock->GetTickCount();
    m_nLastFrameClock = m_nLastClock;

    if (m_bRunning == 0) {
        const int nQvga = IsDlgButtonChecked(IDC_VGA) != 0 ? 0 : 1;
        if (g_cam.ZOLV_SetResolution != nullptr) {
            if (nQvga == 0) {
                g_cam.ZOLV_SetResolution(0, 640, 480);
            } else {
                g_cam.ZOLV_SetResolution(0, 320, 240);
            }
        }
        if (g_cam.ZOLV_LoadZDTable != nullptr) {
            m_nZdType = g_cam.ZOLV_LoadZDTable(m_zdTable.data(), nQvga);
        }
        if (g_cam.ZOLV_StartCam != nullptr) {
            g_cam.ZOLV_StartCam(0);
        }
        if (g_cam.ZOLV_SetSavingMode != nullptr) {
            g_cam.ZOLV_SetSavingMode(0);
        }
        m_bRunning = 1;
        EnableDlgItem(IDC_VGA, false);
        EnableDlgItem(IDC_QVGA, false);
        // Only a library that can say whether its camera is there is watched.
        if (g_cam.ZOLV_IsCameraConnected != nullptr) {
            SetTimer(kCameraWatchTimer, kCameraWatchMs);
        }
    } else {
        if (g_cam.ZOLV_StopCam != nullptr) {
            g_cam.ZOLV_StopCam(0);
        }
        m_bRunning = 0;
        EnableDlgItem(IDC_VGA, true);
        EnableDlgItem(IDC_QVGA, true);
        if (m_bCameraGone == 0) {
            KillTimer(kCameraWatchTimer);
        }
    }
    SetDlgItemText(IDOK, m_bRunning == 1 ? "Stop" : "Start");
}

void CzolvEYE3DUSB_SampleDlg::OnDepthRangeDraw(NMHDR*, LRESULT* pResult) {
    if (pResult != nullptr) {
        *pResult = CDRF_DODEFAULT;
    }
    const int nPos = GetSliderPos(IDC_DEPTH_SLIDER);
    m_nDepthRange = nPos;
    SetDlgItemInt(IDC_DEPTH_VALUE, nPos);
    if (g_cam.ZOLV_SetDepthRange != nullptr) {
        g_cam.ZOLV_SetDepthRange(kNearLimitMm, nPos);
    }
}

void CzolvEYE3DUSB_SampleDlg::OnShowRaw() {
    m_bShowRaw = IsDlgButtonChecked(IDC_SHOW_RAW);
}

void CzolvEYE3DUSB_SampleDlg::OnShowObject() {
    m_bShowObject = IsDlgButtonChecked(IDC_SHOW_OBJECT);
}

void CzolvEYE3DUSB_SampleDlg::OnShowSegment() {
    m_bShowSegment = IsDlgButtonChecked(IDC_SHOW_SEGMENT);
    // The next tracked centre becomes the selection again.
    m_ptSelect = POINT{0, 0};
}

void CzolvEYE3DUSB_SampleDlg::OnShowTrace() {
    m_bShowTrace = IsDlgButtonChecked(IDC_SHOW_TRACE);
}

void CzolvEYE3DUSB_SampleDlg::OnLButtonDown(unsigned nFlags, POINT point) {
    // Strictly inside: a click on the view's border line picks nothing.
    if (m_rcView.left < point.x && point.x < m_rcView.right && m_rcView.top < point.y &&
        point.y < m_rcView.bottom) {
        m_ptSelect = POINT{point.x - m_rcView.left, point.y - m_rcView.top};
        m_bPickPending = 1;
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
        const FrameBuffer* pDisplay = m_frameBuf[kDisplayBuffer].get();
        const FrameSize shown = pDisplay != nullptr ? ReadFrameSize(*pDisplay) : FrameSize{0, 0};
        tip = DepthTipAt(m_smallCopy, shown, m_rcView, m_ptPointer, m_bCameraGone != 0);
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
    if (g_cam.ZOLV_IsCameraConnected == nullptr) {
        KillTimer(kCameraWatchTimer);
        return;
    }
    if (m_bCameraGone != 0) {
        if (g_cam.ZOLV_IsCameraConnected() != 0) {
            ReopenCamera();
        }
        return;
    }
    if (m_bRunning == 0) {
        KillTimer(kCameraWatchTimer);
        return;
    }
    // The tick count wraps like a 32-bit counter; the difference is taken modulo 2^32.
    const uint32_t now = static_cast<uint32_t>(m_pClock->GetTickCount());
    const int32_t sinceFrame = static_cast<int32_t>(now - static_cast<uint32_t>(m_nLastFrameClock));
    if (sinceFrame < kNoFramesMs) {
        return;
    }
    SetDlgItemInt(IDC_FPS, 0);
    if (g_cam.ZOLV_IsCameraConnected() == 0) {
        OnCameraGone();
    } else if (sinceFrame >= kNoFramesStatusMs) {
        // Connected, yet nothing comes (its thread may not have started); the next frame
        // paints over the line.
        ShowViewStatus("NO FRAMES FROM THE CAMERA");
    }
}

void CzolvEYE3DUSB_SampleDlg::OnCameraGone() {
    // Stopped as Stop stops it; the timer goes on looking for the camera.
    if (g_cam.ZOLV_StopCam != nullptr) {
        g_cam.ZOLV_StopCam(0);
    }
    m_bRunning = 0;
    m_bCameraGone = 1;
    m_bResumeOnReturn = 1;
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
    if (g_cam.ExitZolvCam != nullptr) {
        g_cam.ExitZolvCam();
    }
    if (g_cam.InitZolvCam != nullptr &&
        g_cam.InitZolvCam(GetFrameReadyTarget(WM_FRAME_READY), WM_FRAME_READY, kInitArg3, kInitArg4,
                          m_frameBuf[0].get(), m_frameBuf[1].get(), m_frameBuf[2].get(),
                          g_nCamMode) == 0) {
        return false;  // still gone; the next tick tries again
    }
    // The settings the connection had: resolution and depth table as the radio buttons say,
    // zoom, depth range and near mode.
    const int nQvga = IsDlgButtonChecked(IDC_VGA) != 0 ? 0 : 1;
    if (g_cam.ZOLV_SetResolution != nullptr) {
        g_cam.ZOLV_SetResolution(0, nQvga == 0 ? 640 : 320, nQvga == 0 ? 480 : 240);
    }
    if (g_cam.ZOLV_SetZoom != nullptr) {
        g_cam.ZOLV_SetZoom(m_nZoom);
    }
    if (g_cam.ZOLV_SetDepthRange != nullptr) {
        g_cam.ZOLV_SetDepthRange(kNearLimitMm, m_nDepthRange);
    }
    if (g_cam.ZOLV_SetEnableNear != nullptr) {
        g_cam.ZOLV_SetEnableNear(1);
    }
    if (g_cam.ZOLV_LoadZDTable != nullptr) {
        m_nZdType = g_cam.ZOLV_LoadZDTable(m_zdTable.data(), nQvga);
    }
    m_bCameraGone = 0;
    UpdateDepthTip();
    KillTimer(kCameraWatchTimer);
    if (m_bResumeOnReturn != 0) {
        m_bResumeOnReturn = 0;
        OnStartStop();  // starts the stream and the watch again
    }
    return true;
}

void CzolvEYE3DUSB_SampleDlg::ShowViewStatus(std::string_view text) {
    CDrawContext dc(ClientImage());
    // From the last picture each time, so that a second message replaces the first.
    if (const FrameBuffer* pDisplay = m_frameBuf[kDisplayBuffer].get()) {
        ShowFrameMirrored(dc, *pDisplay, m_rcView);
    }
    DrawViewStatus(dc, m_rcView, text);
    const RECT rcDirty = dc.TakeDirtyRect();
    if (rcDirty.right > rcDirty.left && rcDirty.bottom > rcDirty.top) {
        Invalidate(rcDirty);
    }
}

HICON CzolvEYE3DUSB_SampleDlg::OnQueryDragIcon() {
    return m_hIcon;
}
