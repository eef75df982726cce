// The main dialog's life with a camera that keeps posting: a thousand Start/Stop presses while
// frames arrive, closing the dialog while the library posts flat out or 1000 times a second,
// dialogs opened and closed in a row, and posts outrunning a busy window thread. Nothing may
// crash, leak (LeakSanitizer, asan preset), reach a dialog that is gone, or pile up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "camera/CameraApi.h"
#include "platform/Clock.h"
#include "res/Resource.h"
#include "tests/support/DialogDriver.h"
#include "tests/support/FakeCameraLibrary.h"
#include "tests/support/FrameTarget.h"
#include "tests/support/HarmlessLibraryDlg.h"
#include "ui/MainDialog.h"

namespace {

// The dialog over the harmless library. Teardown clears g_cam, so each load can put the entries
// back first, as loading the library again would.
class CLifecycleDlg : public CHarmlessLibraryDlg {
public:
    std::function<void()> m_fnInstall;

protected:
    bool LoadCameraLibraryInto(CModule& module) override {
        if (m_fnInstall) {
            m_fnInstall();
        }
        return CHarmlessLibraryDlg::LoadCameraLibraryInto(module);
    }
};

// The library's posting thread: from InitZolvCam until ExitZolvCam it posts the frame-ready
// message every interval (flat out when zero), as a camera's worker does. Installed over the
// fake's InitZolvCam and ExitZolvCam, which still log the calls and give their results.
class CPostingCamera {
public:
    explicit CPostingCamera(std::chrono::microseconds interval) : m_interval(interval) {
        s_pThis = this;
        Install();
    }
    // Wraps the InitZolvCam and ExitZolvCam entries g_cam holds now.
    void Install() {
        m_pfnInit = g_cam.InitZolvCam;
        m_pfnExit = g_cam.ExitZolvCam;
        g_cam.InitZolvCam = &InitThunk;
        g_cam.ExitZolvCam = &ExitThunk;
    }
    ~CPostingCamera() {
        StopPosting();
        s_pThis = nullptr;
    }

    long Posts() const { return m_nPosts.load(); }
    bool Posting() const { return m_thread.joinable(); }
    int Inits() const { return m_nInits; }
    int Exits() const { return m_nExits; }
    long PostsAfterExit() const { return m_nPostsAfterExit.load(); }

    void SetInterval(std::chrono::microseconds interval) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interval = interval;
    }
    // Holds the poster between two posts; returns once it holds.
    void Pause() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bPauseAsked = true;
        m_cv.wait(lock, [this] { return m_bPaused || !m_bRunning; });
    }
    void Resume() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bPauseAsked = false;
        m_cv.notify_all();
    }

private:
    static int InitThunk(void* window, unsigned int message, int a3, int a4, void* b0, void* b1,
                         void* b2, int mode) {
        CPostingCamera& self = *s_pThis;
        const int result = self.m_pfnInit(window, message, a3, a4, b0, b1, b2, mode);
        ++self.m_nInits;
        if (result != 0 && window != nullptr) {
            self.StartPosting(window, message);
        }
        return result;
    }
    static int ExitThunk() {
        CPostingCamera& self = *s_pThis;
        self.StopPosting();
        ++self.m_nExits;
        self.m_bExited = true;
        return self.m_pfnExit();
    }

    void StartPosting(void* target, unsigned int message) {
        StopPosting();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bRunning = true;
            m_bExited = false;
        }
        m_thread = std::thread([this, target, message] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (m_bRunning) {
                if (m_bPauseAsked) {
                    m_bPaused = true;
                    m_cv.notify_all();
                    m_cv.wait(lock, [this] { return !m_bPauseAsked || !m_bRunning; });
                    m_bPaused = false;
                    continue;
                }
                const auto interval = m_interval;
                lock.unlock();
                PostToTarget(target, message);
                ++m_nPosts;
                if (m_bExited) {
                    ++m_nPostsAfterExit;
                }
                lock.lock();
                if (interval.count() > 0) {
                    m_cv.wait_for(lock, interval, [this] { return !m_bRunning; });
                }
            }
        });
    }
    void StopPosting() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bRunning = false;
            m_cv.notify_all();
        }
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    static inline CPostingCamera* s_pThis = nullptr;
    PFN_InitZolvCam m_pfnInit;
    PFN_ExitZolvCam m_pfnExit;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::chrono::microseconds m_interval;
    bool m_bRunning = false;
    bool m_bPauseAsked = false;
    bool m_bPaused = false;
    std::atomic<bool> m_bExited{false};
    std::atomic<long> m_nPosts{0};
    std::atomic<long> m_nPostsAfterExit{0};
    int m_nInits = 0;
    int m_nExits = 0;
    std::thread m_thread;
};

constexpr auto kFlatOut = std::chrono::microseconds(0);
constexpr auto kThousandPerSecond = std::chrono::microseconds(1000);
// A safety bound so a broken build cannot hang the test run; no expectation of speed.
constexpr int kPatienceMs = 120000;

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFake = StartWithFakeLibrary(&IgnoreBox);
        // A small image, so every frame is coloured and painted.
        m_pFake->smallWidth = 320;
        m_pFake->smallHeight = 240;
        m_pFake->small.assign(320 * 240, 900);
    }
    void TearDown() override { SetMessageBoxHook(nullptr); }

    int Frames() const { return m_pFake->CallCount("ZOLV_GetPeakPos"); }

    std::unique_ptr<CFakeCameraLibrary> m_pFake;
};

TEST_F(LifecycleTest, AThousandStartStopPressesWhileFramesArrive) {
    CPostingCamera camera(kThousandPerSecond);
    CLifecycleDlg dlg;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(drv.Click(IDOK));
        }
        EXPECT_EQ(m_pFake->CallCount("ZOLV_StartCam"), 500);
        EXPECT_EQ(m_pFake->CallCount("ZOLV_StopCam"), 500);
        EXPECT_FALSE(dlg.m_session.IsRunning());
        EXPECT_EQ(drv.GetState(IDOK).strText, "Start");
        EXPECT_TRUE(drv.GetState(IDC_VGA).bEnabled);
        // Frames kept coming through all of it, and still do.
        const int before = Frames();
        EXPECT_TRUE(drv.ProcessEventsUntil([&] { return Frames() > before; }, kPatienceMs));
    });
    EXPECT_EQ(camera.Exits(), 1);
    EXPECT_FALSE(camera.Posting());
}

enum class EClose {
    ExitButton,
    Escape,
    WindowClose,  // the title bar's or task bar's close
    SessionEnd,   // log-off or shut-down: the process ends once the window has answered
};

struct CloseCase {
    const char* name;
    std::chrono::microseconds interval;
    EClose how;
};

class CloseWhilePostingTest : public LifecycleTest,
                              public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseWhilePostingTest, TheLibraryStopsBeforeTheWindowGoesAndNothingArrivesLater) {
    const CloseCase& c = GetParam();
    CPostingCamera camera(c.interval);
    auto dlg = std::make_unique<CLifecycleDlg>();
    const int result = RunModalWithDriver(*dlg, [&](CDialogDriver& drv) {
        drv.Click(IDOK);
        // Mid-stream: a frame shown, posts still coming. One is all that shows it; how soon
        // more get through a flooded queue is the window system's speed (Wine's server on a
        // loaded machine: seconds), which this test does not judge.
        ASSERT_TRUE(drv.ProcessEventsUntil([&] { return Frames() >= 1; }, kPatienceMs));
        switch (c.how) {
            case EClose::ExitButton:
                ASSERT_TRUE(drv.Click(IDCANCEL));
                break;
            case EClose::Escape:
                drv.PressKey(DriverKey::Escape);
                break;
            case EClose::WindowClose:
                drv.RequestClose();
                break;
            case EClose::SessionEnd:
                ASSERT_TRUE(drv.EndSession());
                // Nothing may be left for after the answer: the process may end right there.
                EXPECT_EQ(camera.Exits(), 1);
                EXPECT_FALSE(camera.Posting());
                EXPECT_EQ(m_pFake->CallCount("ZOLV_StopCam"), 1);
                break;
        }
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(camera.Exits(), 1);
    EXPECT_FALSE(camera.Posting());
    EXPECT_EQ(camera.PostsAfterExit(), 0);
    EXPECT_EQ(m_pFake->CallCount("ExitZolvCam"), 1);
    for (const FrameBufferPtr& fb : dlg->m_frame.m_frameBuf) {
        EXPECT_EQ(fb, nullptr);
    }

    // Deliveries still queued when the window went are dropped with it.
    const int frames = Frames();
    dlg.reset();
    ProcessPendingEvents();
    EXPECT_EQ(Frames(), frames);
}

const CloseCase kCloseCases[] = {
    {"FlatOutExitButton", kFlatOut, EClose::ExitButton},
    {"FlatOutEscape", kFlatOut, EClose::Escape},
    {"FlatOutWindowClose", kFlatOut, EClose::WindowClose},
    {"ThousandPerSecondExitButton", kThousandPerSecond, EClose::ExitButton},
    {"ThousandPerSecondEscape", kThousandPerSecond, EClose::Escape},
    {"ThousandPerSecondWindowClose", kThousandPerSecond, EClose::WindowClose},
#if defined(_WIN32)
    {"FlatOutSessionEnd", kFlatOut, EClose::SessionEnd},
    {"ThousandPerSecondSessionEnd", kThousandPerSecond, EClose::SessionEnd},
#endif
};

INSTANTIATE_TEST_SUITE_P(Lifecycle, CloseWhilePostingTest, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, DialogsOpenedAndClosedInARowEachOpenAndCloseTheCameraOnce) {
    CPostingCamera camera(kFlatOut);
    for (int i = 0; i < 20; ++i) {
        CLifecycleDlg dlg;
        dlg.m_fnInstall = [&] {
            m_pFake->InstallEntries();
            camera.Install();
        };
        const int framesBefore = Frames();
        RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
            if (i % 2 == 0) {
                drv.Click(IDOK);
            }
            ASSERT_TRUE(
                drv.ProcessEventsUntil([&] { return Frames() > framesBefore; }, kPatienceMs));
            drv.Click(IDCANCEL);
        });
        EXPECT_EQ(camera.Inits(), i + 1);
        EXPECT_EQ(camera.Exits(), i + 1);
        EXPECT_FALSE(camera.Posting());
    }
    EXPECT_EQ(camera.PostsAfterExit(), 0);
    ProcessPendingEvents();
}

TEST_F(LifecycleTest, PostsOutrunningABusyWindowThreadBecomeOneFrame) {
    constexpr long kBusyPosts = 100000;
    CPostingCamera camera(kFlatOut);
    CLifecycleDlg dlg;
    RunModalWithDriver(dlg, [&](CDialogDriver& drv) {
        drv.Click(IDOK);
        ASSERT_TRUE(drv.ProcessEventsUntil([&] { return Frames() >= 5; }, kPatienceMs));
        void* pTarget = FrameReadyTargetOf(dlg);
        ASSERT_NE(pTarget, nullptr);
        // The window thread is busy (this script runs on it) while the library posts on.
        const long postsBefore = camera.Posts();
        while (camera.Posts() < postsBefore + kBusyPosts) {
            std::this_thread::yield();
        }
        camera.Pause();
        const int framesBefore = Frames();
        drv.ProcessEvents();
        EXPECT_EQ(Frames(), framesBefore + 1) << "posts made while the window was busy";
        drv.ProcessEvents();
        EXPECT_EQ(Frames(), framesBefore + 1) << "a merged post was delivered twice";
        // Once the merged post is delivered the port takes posts again; a message number other
        // than the port's is never delivered.
        PostToTarget(pTarget, WM_FRAME_READY);
        PostToTarget(pTarget, WM_COMMAND);
        drv.ProcessEvents();
        EXPECT_EQ(Frames(), framesBefore + 2);
        camera.Resume();
        EXPECT_TRUE(
            drv.ProcessEventsUntil([&] { return Frames() > framesBefore + 2; }, kPatienceMs));
    });
    EXPECT_EQ(camera.PostsAfterExit(), 0);
}

}  // namespace
