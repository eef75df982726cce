// The viewer's one window: a modal dialog that owns the frame buffers, the camera library and
// the viewer state, and routes the user's controls and the camera's frames to their handlers.
#pragma once

#include <string_view>

#include "camera/CameraSession.h"
#include "pipeline/DepthTip.h"
#include "pipeline/FrameState.h"
#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/Icon.h"
#include "platform/WinTypes.h"
#include "system/Module.h"

class CzolvEYE3DUSB_SampleDlg : public CDialog {
public:
    CzolvEYE3DUSB_SampleDlg();
    ~CzolvEYE3DUSB_SampleDlg() override;

    // The process clock behind the frame rate. Not owned; must outlive the dialog.
    void SetClock(const CClock& clock) { m_pClock = &clock; }

    // The state, by owner; open to the dialog tests as it is to the handlers.
    // The frame path's parts: buffers, view options, pick, trail, rate, small-image copy.
    FrameState m_frame;
    // The camera connection: the library's module, the stream, the watch, the depth table.
    CCameraSession m_session{g_cam};
    HICON m_hIcon;
    int m_nZoom = 50;
    // The depth tip: where the pointer last was over the dialog, whether it still is, whether a
    // click hid the tip until the pointer moves again, and what the tip shows now.
    POINT m_ptPointer{0, 0};
    int m_bPointerIn = 0;
    int m_bTipDismissed = 0;
    int m_bTipShown = 0;
    POINT m_ptTip{0, 0};
    DepthTip m_tip;

protected:
    int OnInitDialog() override;

    // Loads the camera library into module and resolves g_cam; false when it cannot be loaded
    // (every path tried and the loader's reason then go to standard error, in one line).
    virtual bool LoadCameraLibraryInto(CModule& module);

    LRESULT OnFrameReady(WPARAM wParam, LPARAM lParam);
    void OnStartStop();
    void OnDepthRangeDraw(NMHDR* pNMHDR, LRESULT* pResult);
    void OnShowRaw();
    void OnShowObject();
    void OnShowSegment();
    void OnShowTrace();
    void OnLButtonDown(unsigned nFlags, POINT point);
    void OnMouseMove(unsigned nFlags, POINT point);
    void OnMouseLeave();
    void OnDestroy();
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    HICON OnQueryDragIcon();

    DECLARE_MESSAGE_MAP()

private:
    // All five buffers or none: a partial set would hand the library null buffers.
    bool AllocateFrameBuffers();
    void FreeFrameBuffers();
    // Loads the library and opens the camera connection, saying what failed; false ends
    // initialisation (no camera connected).
    bool OpenCamera();
    // The settings as the controls say now: resolution from the radio buttons, zoom, depth
    // range. Every call that gives the library its settings takes them from here.
    CameraSettings CurrentSettings() const;
    // While streaming with a library that can say whether its camera is there: once a second,
    // the session looks; the dialog shows a rate of 0, the camera gone, or opens it again.
    void WatchCamera();
    void OnCameraGone();
    // Has the session reopen the connection with the current settings and streams again if it
    // streamed when the camera went; false when the library refuses it.
    bool ReopenCamera();
    void ShowViewStatus(std::string_view text);
    // Shows, moves, changes or hides the depth tip to match the pointer, the last frame and the
    // camera's state; the backend hears only of changes.
    void UpdateDepthTip();

    const CClock* m_pClock;
};
