// A real camera library, loaded by name, streaming into the viewer's frame path: its worker
// thread posts to the frame-ready port while a stand-in window thread takes the deliveries and
// runs each frame. Run with the stand-in camera and with the hostile test library (1000 posts a
// second, nonsense in every answer). Under ThreadSanitizer (tsan preset) this checks the port
// and the libraries' threads; under AddressSanitizer a post after ExitZolvCam, which would
// reach a port that is gone, fails the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "camera/CameraApi.h"
#include "camera/CameraSession.h"
#include "camera/Records.h"
#include "platform/Clock.h"
#include "platform/DrawContext.h"
#include "platform/MergingPort.h"
#include "res/Resource.h"
#include "tests/support/DeliveryQueue.h"
#include "tests/support/RecordingDialogItems.h"
#include "ui/DialogFrame.h"

namespace {

struct LibraryCase {
    const char* name;
    const char* dir;
};

class FrameStreamTest : public ::testing::TestWithParam<LibraryCase> {
protected:
    void SetUp() override {
        setenv("ZOLVCAM_FPS", "120", 1);
        setenv("ZOLVCAM_SCENE", "two-hands", 1);
        setenv("HOSTILECAM_RATE", "1000", 1);
    }
    void TearDown() override {
        UnloadCameraLibrary(m_session.Library());
        unsetenv("ZOLVCAM_FPS");
        unsetenv("ZOLVCAM_SCENE");
        unsetenv("HOSTILECAM_RATE");
    }
    CCameraSession m_session{g_cam};
};

TEST_P(FrameStreamTest, FramesFlowThroughTheViewerAndStopWithExit) {
    ASSERT_TRUE(LoadCameraLibraryFrom(m_session.Library(), GetParam().dir));
    ASSERT_NE(g_cam.InitZolvCam, nullptr);
    ASSERT_NE(g_cam.ExitZolvCam, nullptr);

    FrameState state;
    for (FrameBufferPtr& fb : state.m_frameBuf) {
        fb = AllocFrameBuffer();
    }
    state.view.m_rcView = RECT{27, 32, 667, 512};
    CClientImage image(700, 540, COLORREF3{1, 2, 3});
    CDrawContext dc(image);
    CRecordingDialogItems items;
    CSteadyClock clock;
    CDeliveryQueue deliveries;
    auto port = std::make_unique<CMergingPort>(WM_FRAME_READY, deliveries.Scheduler());

    // Opened and started the way the viewer does it.
    FrameBuffer* const pBuf[3] = {state.m_frameBuf[0].get(), state.m_frameBuf[1].get(),
                                  state.m_frameBuf[2].get()};
    ASSERT_EQ(m_session.Open(port->Port(), WM_FRAME_READY, pBuf), CameraOpen::kOpened);
    CameraSettings settings;
    m_session.ApplySettings(settings);
    m_session.Start(settings, clock.GetTickCount());

    // The window thread: every delivery is one frame. Views and the stream change on the way,
    // as a user would change them between frames.
    constexpr int kFrames = 80;
    int handled = 0;
    while (handled < kFrames) {
        deliveries.Take();
        if (!port->TakePending()) {
            continue;
        }
        RunFrame(g_cam, state, m_session.Table(), dc, items, clock);
        ++handled;
        state.view.m_bShowRaw = (handled / 10) % 2;
        state.view.m_bShowSegment = (handled / 20) % 2;
        state.pick.m_bPickPending = handled % 7 == 0;
        items.SetCheck(IDC_DEPTH_RGB, (handled / 5) % 2);
        if (handled % 16 == 0) {
            // Restarted at the other resolution, with its depth table.
            m_session.Stop();
            settings.bQvga = (handled / 16) % 2;
            m_session.Start(settings, clock.GetTickCount());
        }
    }
    EXPECT_LE(deliveries.MaxQueued(), 1) << "posts outran the window thread and piled up";

    // Still streaming: nothing may reach the port once ExitZolvCam has returned, so the port
    // goes at once (a late post would touch freed memory).
    g_cam.ExitZolvCam();
    port.reset();
    EXPECT_EQ(handled, kFrames);
}

const LibraryCase kLibraries[] = {
    {"StandIn", ZOLV_STANDIN_CAM_DIR},
    {"Hostile", ZOLV_HOSTILE_CAM_DIR},
};

INSTANTIATE_TEST_SUITE_P(Libraries, FrameStreamTest, ::testing::ValuesIn(kLibraries),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
