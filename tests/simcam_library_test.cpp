// The built stand-in camera library, loaded by path and driven through its exported entries
// the way the viewer drives it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "platform/ExecutablePath.h"
#include "simcam/DepthCodes.h"
#include "simcam/SimScene.h"
#include "simcam/SimSystem.h"
#include "simcam/SimTracker.h"
#include "tests/support/TestSystem.h"

using namespace std::chrono_literals;

namespace {

const char* const kSettingNames[] = {"ZOLVCAM_CONNECTED",    "ZOLVCAM_INIT_RESULT", "ZOLVCAM_PTYPE",
                                     "ZOLVCAM_FPS",          "ZOLVCAM_SCENE",       "ZOLVCAM_SEED",
                                     "ZOLVCAM_UNPLUG_AFTER", "ZOLVCAM_REPLUG_AFTER"};

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// a holds b, and they differ.
bool HoldsAndDiffers(const RECT& a, const RECT& b) {
    return a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom &&
           !SameRect(a, b);
}

class SimCamLibrary : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kSettingNames) {
            UnsetEnv(name);
        }
        ASSERT_TRUE(m_module.Load(SIMCAM_LIBRARY_PATH)) << m_module.LastError();
        Resolve(api.ZOLV_IsCameraConnected, "ZOLV_IsCameraConnected");
        Resolve(api.InitZolvCam, "InitZolvCam");
        Resolve(api.ExitZolvCam, "ExitZolvCam");
        Resolve(api.ZOLV_StartCam, "ZOLV_StartCam");
        Resolve(api.ZOLV_StopCam, "ZOLV_StopCam");
        Resolve(api.ZOLV_SetDepthRange, "ZOLV_SetDepthRange");
        Resolve(api.ZOLV_SetResolution, "ZOLV_SetResolution");
        Resolve(api.ZOLV_GetImage, "ZOLV_GetImage");
        Resolve(api.ZOLV_GetGrayImage, "ZOLV_GetGrayImage");
        Resolve(api.ZOLV_GetColorImage, "ZOLV_GetColorImage");
        Resolve(api.ZOLV_SetZoom, "ZOLV_SetZoom");
        Resolve(api.ZOLV_LoadZDTable, "ZOLV_LoadZDTable");
        Resolve(api.ZOLV_GetSmallImage, "ZOLV_GetSmallImage");
        Resolve(api.ZOLV_GetSmallImageW, "ZOLV_GetSmallImageW");
        Resolve(api.ZOLV_IsNearObject, "ZOLV_IsNearObject");
        Resolve(api.ZOLV_GetPeakPos, "ZOLV_GetPeakPos");
        Resolve(api.ZOLV_GetObject, "ZOLV_GetObject");
        Resolve(api.ZOLV_SetEnableNear, "ZOLV_SetEnableNear");
        Resolve(api.ZOLV_GetDeviceInfo, "ZOLV_GetDeviceInfo");
        Resolve(api.ZOLV_GetPType, "ZOLV_GetPType");
        Resolve(api.ZOLV_SetSavingMode, "ZOLV_SetSavingMode");
        m_pSource.reset(static_cast<FrameBuffer*>(std::calloc(1, sizeof(FrameBuffer))));
        ASSERT_NE(m_pSource, nullptr);
        WriteInitialHeader(*m_pSource);
    }

    void TearDown() override {
        if (api.ExitZolvCam != nullptr) {
            api.ExitZolvCam();
        }
        for (const char* name : kSettingNames) {
            UnsetEnv(name);
        }
        m_module.Free();
    }

    template <typename T>
    void Resolve(T& entry, const char* name) {
        entry = reinterpret_cast<T>(m_module.GetProcAddress(name));
        EXPECT_NE(entry, nullptr) << name;
    }

    // Opens the connection and applies what the viewer applies at start-up.
    int InitLikeViewer() {
        const int r = api.InitZolvCam(m_port.Target(), WM_FRAME_READY, -1, 30, m_buf[0], m_buf[1],
                                      m_buf[2], 2);
        if (r != 0) {
            api.ZOLV_SetResolution(0, 640, 480);
            api.ZOLV_SetZoom(50);
            api.ZOLV_SetDepthRange(200, 2000);
            api.ZOLV_SetEnableNear(1);
        }
        return r;
    }

    // True once ZOLV_IsCameraConnected answers want; the deadline only guards against a hang.
    bool WaitConnected(int want) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (api.ZOLV_IsCameraConnected() != want) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    int GetImage(int* index = nullptr) {
        int ignored = -1;
        return api.ZOLV_GetImage(m_pSource.get(), 8, 0, 0, 0, index ? index : &ignored, 0, 0);
    }

    struct Free {
        void operator()(FrameBuffer* p) const { std::free(p); }
    };

    CModule m_module;
    CameraApi api;
    CFramePostCounter m_port;
    std::unique_ptr<FrameBuffer, Free> m_pSource;
    char m_buf[3][64] = {};
};

TEST_F(SimCamLibrary, CallsInAnyOrderAreHarmless) {
    // Nothing opened yet: everything answers 0 or null and writes nothing.
    EXPECT_EQ(api.ZOLV_StopCam(0), 0);
    EXPECT_EQ(api.ExitZolvCam(), 0);
    EXPECT_EQ(api.ZOLV_StartCam(0), 0);
    EXPECT_EQ(api.ZOLV_SetDepthRange(200, 2000), 0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_pSource.get());
    const std::vector<unsigned char> before(bytes, bytes + sizeof(FrameBuffer));
    EXPECT_EQ(GetImage(), 0);
    EXPECT_EQ(std::memcmp(before.data(), bytes, before.size()), 0);
    int w = -1, h = -1;
    EXPECT_EQ(api.ZOLV_GetSmallImageW(&w, &h), nullptr);
    EXPECT_EQ(api.ZOLV_GetSmallImageW(nullptr, nullptr), nullptr);
    EXPECT_EQ(api.ZOLV_GetSmallImage(nullptr, &h), nullptr);
    EXPECT_EQ(api.ZOLV_GetPeakPos(nullptr), 0);
    EXPECT_EQ(api.ZOLV_GetObject(nullptr, 2), 0);
    EXPECT_EQ(api.ZOLV_GetDeviceInfo(0, nullptr), 0);
    EXPECT_EQ(api.ZOLV_LoadZDTable(nullptr, 0), 0);
    EXPECT_EQ(api.ZOLV_IsNearObject(), 0);
    EXPECT_EQ(api.ZOLV_GetGrayImage(nullptr), 0);
    EXPECT_EQ(api.ZOLV_GetColorImage(nullptr), 0);
    PeakInfo peak;
    std::memset(&peak, 0x7F, sizeof(peak));
    EXPECT_EQ(api.ZOLV_GetPeakPos(&peak), 0);
    EXPECT_EQ(peak.valid[0], 0);

    // No port, or a port without a post function, opens nothing.
    EXPECT_EQ(api.InitZolvCam(nullptr, WM_FRAME_READY, -1, 30, nullptr, nullptr, nullptr, 0), 0);
    ZolvMessagePort mute{nullptr, nullptr};
    EXPECT_EQ(api.InitZolvCam(&mute, WM_FRAME_READY, -1, 30, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(api.ZOLV_StartCam(0), 0);

    // Opened twice, started twice, stopped twice, closed twice.
    ASSERT_NE(InitLikeViewer(), 0);
    ASSERT_NE(InitLikeViewer(), 0);
    EXPECT_NE(api.ZOLV_StartCam(0), 0);
    EXPECT_NE(api.ZOLV_StartCam(0), 0);
    ASSERT_TRUE(m_port.WaitFor(2));
    EXPECT_EQ(m_port.LastMessage(), WM_FRAME_READY);
    EXPECT_NE(api.ZOLV_StopCam(0), 0);
    EXPECT_NE(api.ZOLV_StopCam(0), 0);
    EXPECT_EQ(api.ZOLV_GetObject(m_buf[0], 0), 0);
    EXPECT_EQ(api.ZOLV_GetObject(m_buf[0], -3), 0);
    EXPECT_NE(api.ExitZolvCam(), 0);
    EXPECT_EQ(api.ExitZolvCam(), 0);
    EXPECT_EQ(api.ZOLV_StopCam(0), 0);
    // The buffers handed over at start-up are never written.
    for (const auto& buf : m_buf) {
        for (char c : buf) {
            ASSERT_EQ(c, 0);
        }
    }
}

TEST_F(SimCamLibrary, SettersRejectValuesOutsideTheirRange) {
    ASSERT_NE(InitLikeViewer(), 0);
    EXPECT_EQ(api.ZOLV_SetResolution(0, 800, 600), 0);
    EXPECT_EQ(api.ZOLV_SetResolution(0, -640, 480), 0);
    EXPECT_NE(api.ZOLV_SetResolution(0, 320, 240), 0);
    EXPECT_EQ(api.ZOLV_SetZoom(0), 0);
    EXPECT_EQ(api.ZOLV_SetZoom(-50), 0);
    EXPECT_EQ(api.ZOLV_SetZoom(201), 0);
    EXPECT_NE(api.ZOLV_SetZoom(100), 0);
    EXPECT_EQ(api.ZOLV_SetDepthRange(-1, 2000), 0);
    EXPECT_EQ(api.ZOLV_SetDepthRange(3000, 2000), 0);
    EXPECT_EQ(api.ZOLV_SetDepthRange(200, 16001), 0);
    EXPECT_NE(api.ZOLV_SetDepthRange(200, 200), 0);  // slider at its lower end: empty range
}

TEST_F(SimCamLibrary, FramesArrivePacedAndStopWithTheStream) {
    SetEnv("ZOLVCAM_FPS", "20");
    ASSERT_NE(InitLikeViewer(), 0);
    EXPECT_EQ(m_port.Posts(), 0);  // opening the connection does not stream
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    ASSERT_TRUE(m_port.WaitFor(5));
    const auto elapsed = std::chrono::steady_clock::now() - t0;
    // Five frames at 20 per second take 250 ms; a worker that did not pace itself would be
    // done in a few. Only the lower bound is checked: a busy machine can only make it slower.
    EXPECT_GE(elapsed, 200ms);

    ASSERT_NE(api.ZOLV_StopCam(0), 0);
    const int stopped = m_port.Posts();
    std::this_thread::sleep_for(300ms);  // six periods
    EXPECT_EQ(m_port.Posts(), stopped);

    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    EXPECT_TRUE(m_port.WaitFor(stopped + 2));
}

TEST_F(SimCamLibrary, NothingIsPostedAfterExit) {
    SetEnv("ZOLVCAM_FPS", "60");
    ASSERT_NE(InitLikeViewer(), 0);
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    ASSERT_TRUE(m_port.WaitFor(3));
    ASSERT_NE(api.ExitZolvCam(), 0);  // without StopCam first
    const int after = m_port.Posts();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(m_port.Posts(), after);
    PeakInfo peak;
    EXPECT_EQ(api.ZOLV_GetPeakPos(&peak), 0);
    int w = 0, h = 0;
    EXPECT_EQ(api.ZOLV_GetSmallImageW(&w, &h), nullptr);
}

// A host may unload the library while it streams, without ExitZolvCam. On Linux the unload
// stops the worker; on Windows, where waiting for a thread inside the unload would deadlock,
// the running worker holds the library loaded until it is closed.
TEST_F(SimCamLibrary, UnloadWhileStreamingLeavesNoWorkerInUnloadedCode) {
    SetEnv("ZOLVCAM_FPS", "100");
    ASSERT_NE(InitLikeViewer(), 0);
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    ASSERT_TRUE(m_port.WaitFor(2));
    m_module.Free();
    api = CameraApi{};
#if defined(_WIN32)
    EXPECT_NE(GetModuleHandleW(L"" SIMCAM_LIBRARY_PATH), nullptr);
    EXPECT_TRUE(m_port.WaitFor(m_port.Posts() + 2));  // still streaming
    // Loaded again, it is the same camera; closing it lets the worker end and the library go.
    ASSERT_TRUE(m_module.Load(SIMCAM_LIBRARY_PATH)) << m_module.LastError();
    Resolve(api.ExitZolvCam, "ExitZolvCam");
    ASSERT_NE(api.ExitZolvCam, nullptr);
    EXPECT_EQ(api.ExitZolvCam(), 1);
    const int closed = m_port.Posts();
    m_module.Free();
    api = CameraApi{};
    EXPECT_EQ(GetModuleHandleW(L"" SIMCAM_LIBRARY_PATH), nullptr);
    std::this_thread::sleep_for(100ms);  // ten periods
    EXPECT_EQ(m_port.Posts(), closed);
#else
    const int unloaded = m_port.Posts();
    std::this_thread::sleep_for(100ms);  // ten periods
    EXPECT_EQ(m_port.Posts(), unloaded);
#endif
}

TEST_F(SimCamLibrary, VgaSourceHoldsMillimetreSamplesOfTheSmallImage) {
    SetEnv("ZOLVCAM_FPS", "60");
    ASSERT_NE(InitLikeViewer(), 0);
    ZdTable table{};
    table.fill(-7);
    EXPECT_EQ(api.ZOLV_LoadZDTable(table.data(), 0), 0);
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    ASSERT_TRUE(m_port.WaitFor(2));
    PeakInfo peak;
    api.ZOLV_GetPeakPos(&peak);
    ASSERT_EQ(GetImage(), 1);
    int w = 0, h = 0;
    const unsigned short* small = api.ZOLV_GetSmallImageW(&w, &h);
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    const BITMAPINFOHEADER& hd = m_pSource->header;
    EXPECT_EQ(hd.biSize, 40u);
    EXPECT_EQ(hd.biWidth, 640);
    EXPECT_EQ(hd.biHeight, 480);
    EXPECT_EQ(hd.biPlanes, 1);
    EXPECT_EQ(hd.biBitCount, 16);
    EXPECT_EQ(hd.biCompression, 0u);
    EXPECT_EQ(hd.biSizeImage, 640u * 480u * 2u);
    int measured = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int p = y * 640 + x;
            const int sample = m_pSource->pixels[2 * p] | (m_pSource->pixels[2 * p + 1] << 8);
            ASSERT_EQ(sample, small[(y / 2) * 320 + x / 2]) << x << "," << y;
            if (sample != 0) {
                ++measured;
                ASSERT_LE(std::abs(table[sample >> 6] - sample), 32) << sample;
            }
        }
    }
    EXPECT_GT(measured, 640 * 480 / 2);
    EXPECT_EQ(table[1024], -7);  // a 16-bit table ends at entry 1023
    EXPECT_EQ(table[2047], -7);
}

TEST_F(SimCamLibrary, QvgaSourceHoldsCodesOfItsTable) {
    SetEnv("ZOLVCAM_FPS", "60");
    ASSERT_NE(InitLikeViewer(), 0);
    ASSERT_NE(api.ZOLV_SetResolution(0, 320, 240), 0);
    ZdTable table{};
    table.fill(-7);
    EXPECT_EQ(api.ZOLV_LoadZDTable(table.data(), 1), 256);
    EXPECT_EQ(table[256], -7);
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    ASSERT_TRUE(m_port.WaitFor(2));
    PeakInfo peak;
    api.ZOLV_GetPeakPos(&peak);
    ASSERT_EQ(GetImage(), 1);
    int w = 0, h = 0;
    const unsigned short* small = api.ZOLV_GetSmallImageW(&w, &h);
    ASSERT_NE(small, nullptr);
    const BITMAPINFOHEADER& hd = m_pSource->header;
    EXPECT_EQ(hd.biWidth, 320);
    EXPECT_EQ(hd.biHeight, 240);
    EXPECT_EQ(hd.biBitCount, 8);
    EXPECT_EQ(hd.biSizeImage, 320u * 240u);
    for (int p = 0; p < 320 * 240; ++p) {
        const int code = m_pSource->pixels[p];
        if (small[p] == 0) {
            ASSERT_EQ(code, 0) << p;
            continue;
        }
        ASSERT_GE(code, 2) << p;
        // Within half a code step of the millimetre sample (steps reach 62 mm at 8 m).
        ASSERT_LE(std::abs(table[code] - small[p]), 31) << p << " " << small[p];
    }
}

TEST_F(SimCamLibrary, PeakPosDescribesTheSmallImageThatFollows) {
    SetEnv("ZOLVCAM_FPS", "100");
    SetEnv("ZOLVCAM_SCENE", "two-hands");
    ASSERT_NE(InitLikeViewer(), 0);
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    simcam::CTracker tracker;
    simcam::SimParams params;
    params.bNearMode = true;
    int tracked = 0;
    for (int round = 0; round < 6; ++round) {
        ASSERT_TRUE(m_port.WaitFor(m_port.Posts() + 1));
        PeakInfo peak;
        const int count = api.ZOLV_GetPeakPos(&peak);
        int index = -1;
        ASSERT_EQ(GetImage(&index), 1);
        // Newer frames finish meanwhile; the small image must still be the latched one.
        ASSERT_TRUE(m_port.WaitFor(m_port.Posts() + 2));
        int w = 0, h = 0;
        const unsigned short* small = api.ZOLV_GetSmallImageW(&w, &h);
        ASSERT_NE(small, nullptr);
        simcam::TrackResult result;
        tracker.Track(small, params, &result);
        PeakInfo expected;
        simcam::FillPeakInfo(result, &expected);
        EXPECT_EQ(count, result.nCount);
        EXPECT_EQ(std::memcmp(&peak, &expected, sizeof(PeakInfo)), 0) << "frame " << index;
        tracked += count;

        // The objects of the same frame are the whole regions, around the record's area (the
        // hand), which is around its box (the front).
        RECT objects[3];
        std::memset(objects, 0x5A, sizeof(objects));
        const RECT untouched = objects[2];
        ASSERT_EQ(api.ZOLV_GetObject(objects, 3), result.nCount);
        EXPECT_TRUE(SameRect(objects[2], untouched));
        for (int i = 0; i < result.nCount; ++i) {
            EXPECT_TRUE(SameRect(objects[i], result.obj[i].rcObject)) << "frame " << index;
            EXPECT_TRUE(HoldsAndDiffers(objects[i], peak.area[i])) << "frame " << index;
            EXPECT_TRUE(HoldsAndDiffers(peak.area[i], peak.box[i])) << "frame " << index;
        }
        if (result.nCount == 2) {
            std::memset(objects, 0x5A, sizeof(objects));
            EXPECT_EQ(api.ZOLV_GetObject(objects, 1), 1);  // as many as the host has room for
            EXPECT_TRUE(SameRect(objects[0], result.obj[0].rcObject));
            EXPECT_TRUE(SameRect(objects[1], untouched));
        }

        // Without a GetPeakPos first, the small image is the newest frame.
        ASSERT_TRUE(m_port.WaitFor(m_port.Posts() + 2));
        ASSERT_NE(api.ZOLV_GetSmallImageW(&w, &h), nullptr);
        int newer = -1;
        ASSERT_EQ(GetImage(&newer), 1);
        EXPECT_GT(newer, index);
    }
    EXPECT_GT(tracked, 0);
}

TEST_F(SimCamLibrary, FramesAreTheSceneRenderOfTheirIndex) {
    SetEnv("ZOLVCAM_FPS", "100");
    SetEnv("ZOLVCAM_SCENE", "two-hands");
    SetEnv("ZOLVCAM_SEED", "4242");
    ASSERT_NE(InitLikeViewer(), 0);
    ASSERT_NE(api.ZOLV_SetZoom(60), 0);
    ASSERT_TRUE(api.ZOLV_SetDepthRange(300, 1500));
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    simcam::CSimScene scene(simcam::ESceneKind::TwoHands, 4242);
    simcam::SimParams params;
    params.bNearMode = true;
    params.nZoom = 60;
    params.nRangeNearMm = 300;
    params.nRangeFarMm = 1500;
    std::vector<uint16_t> expected(simcam::kSmallPixels);
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(m_port.WaitFor(m_port.Posts() + 3));
        PeakInfo peak;
        api.ZOLV_GetPeakPos(&peak);
        int index = -1;
        ASSERT_EQ(GetImage(&index), 1);
        ASSERT_GE(index, 0);
        int w = 0, h = 0;
        const unsigned short* small = api.ZOLV_GetSmallImageW(&w, &h);
        ASSERT_NE(small, nullptr);
        scene.Render(static_cast<uint32_t>(index), params, expected.data(), nullptr);
        EXPECT_EQ(std::memcmp(small, expected.data(), expected.size() * 2), 0) << index;
    }
}

TEST_F(SimCamLibrary, NearObjectFollowsTheNearestPeak) {
    SetEnv("ZOLVCAM_FPS", "120");
    ASSERT_NE(InitLikeViewer(), 0);
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    // The hand comes closest around frame 226; watch it approach and leave.
    bool bSawNear = false, bSawFar = false;
    int index = -1;
    while (index < 300) {
        ASSERT_TRUE(m_port.WaitFor(m_port.Posts() + 1));
        PeakInfo peak;
        const int count = api.ZOLV_GetPeakPos(&peak);
        ASSERT_EQ(GetImage(&index), 1);
        const bool bNear = count > 0 && peak.peak[0].z < 700.0f;
        EXPECT_EQ(api.ZOLV_IsNearObject() != 0, bNear) << index << " " << peak.peak[0].z;
        bSawNear |= bNear;
        bSawFar |= count > 0 && !bNear;
    }
    EXPECT_TRUE(bSawNear);
    EXPECT_TRUE(bSawFar);
}

TEST_F(SimCamLibrary, UnplugStopsEverythingAfterItsFrames) {
    SetEnv("ZOLVCAM_FPS", "100");
    SetEnv("ZOLVCAM_UNPLUG_AFTER", "3");
    ASSERT_NE(InitLikeViewer(), 0);
    EXPECT_EQ(api.ZOLV_IsCameraConnected(), 1);
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    ASSERT_TRUE(m_port.WaitFor(3));
    // The fourth frame never comes; the camera reports itself gone.
    for (int i = 0; i < 200 && api.ZOLV_IsCameraConnected() != 0; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(api.ZOLV_IsCameraConnected(), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(m_port.Posts(), 3);
    PeakInfo peak;
    EXPECT_EQ(api.ZOLV_GetPeakPos(&peak), 0);
    EXPECT_EQ(GetImage(), 0);
    int w = -1, h = -1;
    EXPECT_EQ(api.ZOLV_GetSmallImageW(&w, &h), nullptr);
    EXPECT_EQ(api.ZOLV_GetObject(&peak, 2), 0);
    EXPECT_EQ(api.ZOLV_IsNearObject(), 0);
    EXPECT_EQ(api.ZOLV_StartCam(0), 0);
    EXPECT_NE(api.ZOLV_StopCam(0), 0);
    // Without a replug delay it stays away, whatever the host closes and opens.
    EXPECT_NE(api.ExitZolvCam(), 0);
    EXPECT_EQ(api.ZOLV_IsCameraConnected(), 0);
    EXPECT_EQ(InitLikeViewer(), 0);
    EXPECT_EQ(api.ZOLV_StartCam(0), 0);
    EXPECT_EQ(api.ZOLV_IsCameraConnected(), 0);
    EXPECT_EQ(m_port.Posts(), 3);
}

TEST_F(SimCamLibrary, ReplugBringsTheCameraBackForTheNextConnection) {
    SetEnv("ZOLVCAM_FPS", "100");
    SetEnv("ZOLVCAM_UNPLUG_AFTER", "3");
    SetEnv("ZOLVCAM_REPLUG_AFTER", "2");
    ASSERT_NE(InitLikeViewer(), 0);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    ASSERT_TRUE(m_port.WaitFor(3));
    ASSERT_TRUE(WaitConnected(0));
    ASSERT_TRUE(WaitConnected(1));
    // It went away after the start and comes back no sooner than its delay after that. Only
    // the lower bound is checked: a busy machine can only make it later.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 2s);

    // The connection that lost it stays lost: reported connected, yet nothing streams.
    EXPECT_EQ(api.ZOLV_StartCam(0), 0);
    PeakInfo peak;
    EXPECT_EQ(api.ZOLV_GetPeakPos(&peak), 0);
    EXPECT_EQ(m_port.Posts(), 3);

    // Closed and opened again as the viewer does, it streams from frame 0 and, still set to
    // leave after three frames, goes away again after three more.
    EXPECT_NE(api.ExitZolvCam(), 0);
    ASSERT_NE(InitLikeViewer(), 0);
    EXPECT_EQ(api.ZOLV_IsCameraConnected(), 1);
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    ASSERT_TRUE(m_port.WaitFor(4));
    api.ZOLV_GetPeakPos(&peak);
    int index = -1;
    ASSERT_EQ(GetImage(&index), 1);
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 3);
    ASSERT_TRUE(m_port.WaitFor(6));
    ASSERT_TRUE(WaitConnected(0));
    std::this_thread::sleep_for(100ms);  // ten periods
    EXPECT_EQ(m_port.Posts(), 6);
    EXPECT_EQ(api.ZOLV_StartCam(0), 0);
}

TEST_F(SimCamLibrary, ReplugAtOnceStillEndsTheConnection) {
    SetEnv("ZOLVCAM_FPS", "100");
    SetEnv("ZOLVCAM_UNPLUG_AFTER", "0");
    SetEnv("ZOLVCAM_REPLUG_AFTER", "0");
    for (int round = 0; round < 2; ++round) {
        // Gone as soon as the connection is open and back at once: connected, and every
        // connection opened is lost before it streams.
        ASSERT_NE(InitLikeViewer(), 0) << round;
        EXPECT_EQ(api.ZOLV_IsCameraConnected(), 1) << round;
        EXPECT_EQ(api.ZOLV_StartCam(0), 0) << round;
        PeakInfo peak;
        EXPECT_EQ(api.ZOLV_GetPeakPos(&peak), 0) << round;
        EXPECT_NE(api.ExitZolvCam(), 0) << round;
    }
    EXPECT_EQ(m_port.Posts(), 0);
}

#if !defined(_WIN32)
// A host may stop or close the camera from inside post(); the worker is the calling thread
// then, so the library must not wait for it. (Windows has no such call: the library posts to a
// window, whose thread handles the message.)
struct CReentrantPort {
    CameraApi* pApi = nullptr;
    bool bExit = false;
    std::mutex mx;
    std::condition_variable cv;
    int nPosts = 0;
    ZolvMessagePort port{this, &CReentrantPort::Post};

    static void Post(void* context, unsigned int) {
        auto* self = static_cast<CReentrantPort*>(context);
        if (self->bExit) {
            self->pApi->ExitZolvCam();
        } else {
            self->pApi->ZOLV_StopCam(0);
        }
        std::lock_guard<std::mutex> lock(self->mx);
        ++self->nPosts;
        self->cv.notify_all();
    }
    bool WaitFor(int n) {
        std::unique_lock<std::mutex> lock(mx);
        return cv.wait_for(lock, 20000ms, [&] { return nPosts >= n; });
    }
    int Posts() {
        std::lock_guard<std::mutex> lock(mx);
        return nPosts;
    }
};

TEST_F(SimCamLibrary, StopOrExitFromInsidePostEndsTheStream) {
    SetEnv("ZOLVCAM_FPS", "100");
    for (bool bExit : {false, true}) {
        CReentrantPort port;
        port.pApi = &api;
        port.bExit = bExit;
        ASSERT_NE(api.InitZolvCam(&port.port, WM_FRAME_READY, -1, 30, nullptr, nullptr, nullptr, 0),
                  0);
        ASSERT_NE(api.ZOLV_StartCam(0), 0);
        ASSERT_TRUE(port.WaitFor(1));
        std::this_thread::sleep_for(100ms);  // ten periods
        EXPECT_EQ(port.Posts(), 1) << bExit;
        // The stream can be started again from the host's thread, and closed.
        port.bExit = false;
        ASSERT_NE(api.ZOLV_StartCam(0), 0);
        ASSERT_TRUE(port.WaitFor(2));
        EXPECT_NE(api.ExitZolvCam(), 0);
    }
}
#endif

TEST_F(SimCamLibrary, SettingsComeFromTheEnvironment) {
    SetEnv("ZOLVCAM_CONNECTED", "0");
    EXPECT_EQ(api.ZOLV_IsCameraConnected(), 0);
    EXPECT_EQ(InitLikeViewer(), 0);
    SetEnv("ZOLVCAM_CONNECTED", "1");
    EXPECT_EQ(api.ZOLV_IsCameraConnected(), 1);

    SetEnv("ZOLVCAM_INIT_RESULT", "0");
    EXPECT_EQ(InitLikeViewer(), 0);
    EXPECT_EQ(api.ZOLV_StartCam(0), 0);
    UnsetEnv("ZOLVCAM_INIT_RESULT");

    // The product type is asked for before the connection is opened.
    SetEnv("ZOLVCAM_PTYPE", "7");
    EXPECT_EQ(api.ZOLV_GetPType(0), 7);
    int info[2] = {0, 0};
    EXPECT_EQ(api.ZOLV_GetDeviceInfo(0, info), 1);
    EXPECT_EQ(info[1], 7);
    SetEnv("ZOLVCAM_PTYPE", "0");
    EXPECT_EQ(api.ZOLV_GetPType(0), 0);
    ASSERT_NE(InitLikeViewer(), 0);
    SetEnv("ZOLVCAM_PTYPE", "5");
    EXPECT_EQ(api.ZOLV_GetPType(0), 0);  // an open connection keeps what it read
}

TEST_F(SimCamLibrary, BadSettingsFallBackAndSaySoOnce) {
    SetEnv("ZOLVCAM_PTYPE", "seven");
    SetEnv("ZOLVCAM_FPS", "0");
    SetEnv("ZOLVCAM_SCENE", "three-hands");
    SetEnv("ZOLVCAM_UNPLUG_AFTER", "-4");
    SetEnv("ZOLVCAM_REPLUG_AFTER", "3601");
    testing::internal::CaptureStderr();
    EXPECT_EQ(api.ZOLV_GetPType(0), 1);
    EXPECT_EQ(api.ZOLV_GetPType(0), 1);
    ASSERT_NE(InitLikeViewer(), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* name : {"ZOLVCAM_PTYPE", "ZOLVCAM_FPS", "ZOLVCAM_SCENE",
                             "ZOLVCAM_UNPLUG_AFTER", "ZOLVCAM_REPLUG_AFTER"}) {
        const size_t at = err.find(name);
        EXPECT_NE(at, std::string::npos) << name << " in " << err;
        EXPECT_EQ(err.find(name, at + 1), std::string::npos) << name << " twice in " << err;
    }
    // The fallbacks are the defaults: a streaming, connected camera with one hand.
    EXPECT_EQ(api.ZOLV_IsCameraConnected(), 1);
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    EXPECT_TRUE(m_port.WaitFor(4));
}

TEST_F(SimCamLibrary, EmptySceneTracksNothingAtAnyRange) {
    SetEnv("ZOLVCAM_FPS", "100");
    SetEnv("ZOLVCAM_SCENE", "empty");
    ASSERT_NE(InitLikeViewer(), 0);
    ASSERT_NE(api.ZOLV_SetDepthRange(0, 16000), 0);
    ASSERT_NE(api.ZOLV_StartCam(0), 0);
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(m_port.WaitFor(i));
        PeakInfo peak;
        EXPECT_EQ(api.ZOLV_GetPeakPos(&peak), 0);
        EXPECT_EQ(peak.valid[0], 0);
        int w = 0, h = 0;
        EXPECT_NE(api.ZOLV_GetSmallImageW(&w, &h), nullptr);  // the room is still there
    }
}

// Paths as the product passes them around (UTF-8) and as the file system library takes them.
std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::u8string(utf8.begin(), utf8.end());
}
std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

// A camera owner tells the stand-in from the maker's library by the one line it writes when
// first used. A fresh copy, loaded from a folder of its own, must say exactly once that it is
// the stand-in, its version and the copy's own file, however many entries the host then calls.
TEST(SimCamLibraryFile, FirstUseNamesTheStandInAndItsFileOnce) {
    namespace fs = std::filesystem;
    for (const char* name : kSettingNames) {
        UnsetEnv(name);
    }
    UnsetEnv("ZOLVCAM_TRACE");
#if defined(_WIN32)
    // A bare name: the build puts the DLL beside this program.
    const fs::path built = PathFromUtf8(DirectoryOf(ExecutablePath())) / SIMCAM_LIBRARY_PATH;
#else
    const fs::path built = SIMCAM_LIBRARY_PATH;
#endif
    const std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    // Another file name too: a loader never takes it for the copy already loaded.
    const fs::path copy =
        PathFromUtf8(dir) / PathFromUtf8("copy_" + Utf8FromPath(built.filename()));
    std::error_code ec;
    ASSERT_TRUE(fs::copy_file(built, copy, ec)) << built << ": " << ec.message();

    std::string err;
    {
        CModule module;
        ASSERT_TRUE(module.Load(Utf8FromPath(copy))) << module.LastError();
        CameraApi api;
        api.ZOLV_IsCameraConnected = reinterpret_cast<PFN_ZOLV_IsCameraConnected>(
            module.GetProcAddress("ZOLV_IsCameraConnected"));
        api.ZOLV_GetPType =
            reinterpret_cast<PFN_ZOLV_GetPType>(module.GetProcAddress("ZOLV_GetPType"));
        api.InitZolvCam = reinterpret_cast<PFN_InitZolvCam>(module.GetProcAddress("InitZolvCam"));
        api.ZOLV_StartCam =
            reinterpret_cast<PFN_ZOLV_StartCam>(module.GetProcAddress("ZOLV_StartCam"));
        api.ZOLV_StopCam =
            reinterpret_cast<PFN_ZOLV_StopCam>(module.GetProcAddress("ZOLV_StopCam"));
        api.ExitZolvCam = reinterpret_cast<PFN_ExitZolvCam>(module.GetProcAddress("ExitZolvCam"));
        ASSERT_TRUE(api.ZOLV_IsCameraConnected && api.ZOLV_GetPType && api.InitZolvCam &&
                    api.ZOLV_StartCam && api.ZOLV_StopCam && api.ExitZolvCam);

        // What the viewer calls from start to end.
        CFramePostCounter port;
        char buf[3][64] = {};
        testing::internal::CaptureStderr();
        EXPECT_EQ(api.ZOLV_IsCameraConnected(), 1);
        EXPECT_EQ(api.ZOLV_GetPType(0), 1);
        EXPECT_NE(api.InitZolvCam(port.Target(), WM_FRAME_READY, -1, 30, buf[0], buf[1], buf[2], 2),
                  0);
        EXPECT_NE(api.ZOLV_StartCam(0), 0);
        EXPECT_TRUE(port.WaitFor(2));
        EXPECT_NE(api.ZOLV_StopCam(0), 0);
        EXPECT_NE(api.ExitZolvCam(), 0);
        EXPECT_EQ(api.ZOLV_IsCameraConnected(), 1);
        err = testing::internal::GetCapturedStderr();
    }
    const std::string lead = std::string(simcam::kLibraryName) +
                             ": stand-in camera (simulated), version " ZOLV_STANDIN_VERSION ", ";
    ASSERT_EQ(err.rfind(lead, 0), 0u) << err;
    ASSERT_EQ(err.find('\n'), err.size() - 1) << "not exactly one line: " << err;
    const std::string named = err.substr(lead.size(), err.size() - lead.size() - 1);
    EXPECT_TRUE(fs::equivalent(PathFromUtf8(named), copy, ec)) << named << " is not " << copy;

    fs::remove(copy, ec);  // Windows may hold the file a moment longer: a leftover is harmless
    RemoveDir(dir);
}

}  // namespace
