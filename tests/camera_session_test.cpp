// The camera session on entries of its own: every host (the viewer on g_cam, the test programs,
// probes and benchmarks on theirs) opens, sets, starts and ends a connection by the same calls
// in the same order, and only through the entries it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CameraSession.h"
#include "tests/support/FakeCameraLibrary.h"

namespace {

TEST(CameraSession, OneConnectionSequenceThroughTheEntriesItIsGiven) {
    CFakeCameraLibrary fake;
    fake.SetResult("ZOLV_GetPType", 1);
    // The entries handed to the session; g_cam itself has none.
    const CameraApi entries = g_cam;
    g_cam = CameraApi{};
    CCameraSession session(entries);

    int target = 0;
    FrameBuffer* const pBuf[3] = {nullptr, nullptr, nullptr};
    ASSERT_EQ(session.Open(&target, WM_FRAME_READY, pBuf), CameraOpen::kOpened);
    EXPECT_EQ(g_nPType, 1);
    EXPECT_EQ(g_nCamMode, 2);
    CameraSettings settings;
    settings.bQvga = 1;
    settings.nZoom = 100;
    settings.nDepthRange = 1500;
    session.ApplySettings(settings);
    EXPECT_TRUE(session.Start(settings, 0));
    session.Disconnect();

    const std::vector<std::string> expected = {
        "ZOLV_IsCameraConnected", "ZOLV_GetPType", "InitZolvCam",
        // the settings: resolution, zoom, depth range, near mode, depth table
        "ZOLV_SetResolution", "ZOLV_SetZoom", "ZOLV_SetDepthRange", "ZOLV_SetEnableNear",
        "ZOLV_LoadZDTable",
        // the start: resolution and depth table again, the stream, the saving mode
        "ZOLV_SetResolution", "ZOLV_LoadZDTable", "ZOLV_StartCam", "ZOLV_SetSavingMode",
        // the end
        "ZOLV_StopCam", "ExitZolvCam"};
    EXPECT_EQ(fake.CallNames(), expected);
    // The connection's arguments: the target and message, then the library's two fixed ones.
    const FakeCall& init = fake.Calls()[2];
    ASSERT_GE(init.args.size(), 4u);
    EXPECT_EQ(init.args[0], reinterpret_cast<intptr_t>(&target));
    EXPECT_EQ(init.args[1], intptr_t{WM_FRAME_READY});
    EXPECT_EQ(init.args[2], -1);
    EXPECT_EQ(init.args[3], 30);
    const FakeCall& resolution = fake.Calls()[3];
    ASSERT_EQ(resolution.args.size(), 3u);
    EXPECT_EQ(resolution.args[1], 320);
    EXPECT_EQ(resolution.args[2], 240);
    // The process-wide product type the opening set goes back for the tests that follow.
    g_nPType = 0;
    g_nCamMode = 0;
}

}  // namespace
