// The main dialog run against a harmless library in place of the camera library: a real library
// every system has is loaded, so the dialog holds a genuine handle and tears down as it does with
// the camera's, while g_cam keeps the fake entries the test installed. With it, the fixture the
// dialog tests share (a fresh fake, a manual clock and the dialog) and how they deliver a frame
// and tick the camera watch.
//
//   class WatchTest : public HarmlessLibraryDlgTest<> {};
//   TEST_F(WatchTest, X) {
//       RunModalWithDriver(m_dlg, [&](CDialogDriver& drv) {
//           drv.Click(IDOK);
//           DeliverFrame(drv);   // one frame-ready message, handled
//           Tick(1000);          // the clock a second on, and the watch timer's message
//       });
//   }
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "camera/CameraApi.h"
#include "platform/Messages.h"
#include "platform/WinTypes.h"
#include "system/Module.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FakeCameraLibrary.h"
#include "tests/support/FrameTarget.h"
#include "tests/support/ManualClock.h"
#include "ui/MainDialog.h"

// A real library every system has, loaded in place of the camera library: a bare name, found
// by the system's own search.
#if defined(_WIN32)
inline constexpr char kHarmlessModule[] = "version.dll";
#else
inline constexpr char kHarmlessModule[] = "libc.so.6";
#endif

// The main dialog's camera-watch timer, as ui/MainDialog.cpp numbers it.
inline constexpr UINT_PTR kWatchTimer = 1;

// A message box hook for tests that do not check the boxes shown.
inline void IgnoreBox(std::string_view, std::string_view) {}

// The product dialog with the harmless library loaded in place of the camera library; the
// entries stay whatever g_cam holds (the fake's). Tests that count or stage the loads override
// LoadCameraLibraryInto and call this one for the load itself.
class CHarmlessLibraryDlg : public CzolvEYE3DUSB_SampleDlg {
protected:
    bool LoadCameraLibraryInto(CModule& module) override { return module.Load(kHarmlessModule); }
};

// What each dialog test starts from: no product type or camera mode left by an earlier dialog,
// message boxes going to hook, and a fake library of its own in g_cam.
inline std::unique_ptr<CFakeCameraLibrary> StartWithFakeLibrary(MessageBoxHook hook) {
    g_nPType = 0;
    g_nCamMode = 0;
    SetMessageBoxHook(hook);
    return std::make_unique<CFakeCameraLibrary>();
}

// A fixture with one dialog of type TDlg (a CHarmlessLibraryDlg) on a manual clock and a fake
// library made fresh for each test. The clock stays at 0 unless the fixture sets it.
template <class TDlg = CHarmlessLibraryDlg>
class HarmlessLibraryDlgTest : public ::testing::Test {
protected:
    explicit HarmlessLibraryDlgTest(MessageBoxHook boxHook = &IgnoreBox) : m_boxHook(boxHook) {}

    void SetUp() override {
        m_pFake = StartWithFakeLibrary(m_boxHook);
        m_dlg.SetClock(m_clock);
    }
    void TearDown() override { SetMessageBoxHook(nullptr); }

    CFakeCameraLibrary& Fake() { return *m_pFake; }

    // Calls of one entry, in order.
    std::vector<FakeCall> CallsOf(const std::string& name) const {
        std::vector<FakeCall> out;
        for (const FakeCall& c : m_pFake->Calls()) {
            if (c.name == name) {
                out.push_back(c);
            }
        }
        return out;
    }

    // Delivers one frame-ready message the way the library does and waits until it ran.
    // The frame count moves on every frame (and starts over at the tenth) whatever the
    // library offers, so it tells when the message has been handled.
    void DeliverFrame(CDialogDriver& drv) {
        const int nExpected = (m_dlg.m_frame.rate.m_nFrameCount + 1) % 10;
        PostToTarget(FrameReadyTargetOf(m_dlg), WM_FRAME_READY);
        ASSERT_TRUE(drv.ProcessEventsUntil(
            [&] { return m_dlg.m_frame.rate.m_nFrameCount == nExpected; }, 5000));
    }

    // The watch timer's tick after ms more milliseconds.
    void Tick(int ms) {
        m_clock.Advance(ms);
        Message msg;
        msg.message = WM_TIMER;
        msg.wParam = kWatchTimer;
        m_dlg.Dispatch(msg);
    }

    std::unique_ptr<CFakeCameraLibrary> m_pFake;
    CManualClock m_clock;
    TDlg m_dlg;

private:
    MessageBoxHook m_boxHook;
};
