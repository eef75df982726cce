// The viewer's one window: a modal dialog that owns the frame buffers, the camera library and
// the viewer state, and routes the user's controls and the camera's frames to their handlers.
#pragma once

#include <string_view>

#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/Module.h"
#include "ui/ViewerState.h"

class CzolvEYE3DUSB_SampleDlg : public CDialog, public ViewerState {
public:
    CzolvEYE3DUSB_SampleDlg();
    ~CzolvEYE3DUSB_SampleDlg() override;

    // The process clock behind the frame rate. Not owned; must outlive the dialog.
    void SetClock(const CClock& clock) { m_pClock = &clock; }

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
    // Opens the camera connection; false ends initialisation (no camera connected).
    bool OpenCamera();
    void CloseCamera();
    // While streaming with a library that can say whether its camera is there: once a second,
    // a stream without frames shows a rate of 0 and asks; a camera that went away stops the
    // stream and is looked for until it is back.
    void WatchCamera();
    void OnCameraGone();
    // Ends and reopens the connection with the current settings; false when the library
    // refuses it.
    bool ReopenCamera();
    void ShowViewStatus(std::string_view text);
    // Shows, moves, changes or hides the depth tip to match the pointer, the last frame and the
    // camera's state; the backend hears only of changes.
    void UpdateDepthTip();

    const CClock* m_pClock;
};
