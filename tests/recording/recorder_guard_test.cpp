// The recorder when memory runs out while it records: the host gets the maker's answers as they
// were, recording stops with one line on standard error, and the camera goes on. Allocations
// fail on this test's thread (the host's) or on every other thread (the recorder's writer), through
// a replaced operator new that the recorder (a shared library of this process) uses too; the
// stand-in plays the maker's library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "recording/RecReader.h"
#include "tests/support/TestSystem.h"

namespace {

// How allocations on this thread fail while armed.
enum class EFailure { None, Once, All };
thread_local EFailure t_failure = EFailure::None;
std::atomic<int> g_nFailed{0};
// While set, every large allocation (a frame's image or line being written) fails on the threads
// other than the host's; small ones (the words of a failure, the session's file) still succeed.
std::atomic<bool> g_bFailOtherThreads{false};
thread_local bool t_bHostThread = false;
constexpr std::size_t kLargeAllocation = 4096;

bool AllocationFails(std::size_t n) {
    if (g_bFailOtherThreads.load() && !t_bHostThread && n >= kLargeAllocation) {
        g_nFailed.fetch_add(1);
        return true;
    }
    switch (t_failure) {
        case EFailure::None:
            return false;
        case EFailure::Once:
            t_failure = EFailure::None;
            break;
        case EFailure::All:
            break;
    }
    g_nFailed.fetch_add(1);
    return true;
}

void* Allocate(std::size_t n) {
    return AllocationFails(n) ? nullptr : std::malloc(n != 0 ? n : 1);
}

}  // namespace

void* operator new(std::size_t n) {
    void* p = Allocate(n);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Frame lines in the recording's frame list.
int RecordedFrames(const std::string& folder) {
    return CountOf(ReadAll(folder + "/frames.jsonl"), "\"frame\"");
}

// ZOLV_GetImage's mode for the source image, the one the viewer asks for.
constexpr int kSourceImageMode = 8;

// What the viewer's frame path asks of a frame, as it asks it.
struct FrameAnswers {
    int nPeak = 0;
    int nImage = 0;
    int nOut = -1;
    int nDeviceInfo = 0;
    const unsigned short* pSmall = nullptr;
    int nSmallWidth = 0;
    int nSmallHeight = 0;
};

// Which call runs while allocations fail.
enum class ECall { SessionCall, Frame };

struct FailureCase {
    const char* name;
    ECall call;
    EFailure failure;
};

// The case's name where a test names its parameter.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class RecorderOutOfMemory : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override {
        t_bHostThread = true;
        m_strDir = MakeTempDir();
        ASSERT_FALSE(m_strDir.empty());
        std::error_code ec;
        std::filesystem::copy_file(ZOLV_RECORDER_LIBRARY, m_strDir + "/libzolvEYE_CAM.so", ec);
        ASSERT_FALSE(ec) << ec.message();
        std::filesystem::copy_file(ZOLV_STANDIN_LIBRARY, m_strDir + "/libzolvEYE_CAM.maker.so", ec);
        ASSERT_FALSE(ec) << ec.message();
        m_strRec = m_strDir + "/rec";
        SetEnv("ZOLVREC_DIR", m_strRec.c_str());
        SetEnv("ZOLVCAM_FPS", "60");
        // Standard error to a file, to count the recorder's lines.
        std::fflush(stderr);
        m_nSavedErr = dup(2);
        const int fd = open((m_strDir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        dup2(fd, 2);
        close(fd);

        ASSERT_TRUE(m_module.Load(m_strDir + "/libzolvEYE_CAM.so")) << m_module.LastError();
        ResolveCameraEntries(m_api,
                             [&](const char* name) { return m_module.GetProcAddress(name); });
        for (FrameBufferPtr& fb : m_buffers) {
            fb = AllocFrameBuffer();
            ASSERT_TRUE(fb);
        }
        ASSERT_NE(m_api.InitZolvCam(m_posts.Target(), WM_FRAME_READY, -1, 30, m_buffers[0].get(),
                                    m_buffers[1].get(), m_buffers[2].get(), 0),
                  0);
        m_api.ZOLV_SetResolution(0, 640, 480);
        m_api.ZOLV_LoadZDTable(m_table.data(), 0);
        ASSERT_NE(m_api.ZOLV_StartCam(0), 0);
    }

    void TearDown() override {
        t_failure = EFailure::None;
        g_bFailOtherThreads = false;
        if (m_api.ExitZolvCam != nullptr) {
            m_api.ZOLV_StopCam(0);
            m_api.ExitZolvCam();
        }
        m_module.Free();
        if (m_nSavedErr >= 0) {
            std::fflush(stderr);
            dup2(m_nSavedErr, 2);
            close(m_nSavedErr);
        }
    }

    // The next frame the camera announces, fetched as the viewer fetches it; allocations fail
    // as failure says from its third call on (the frame's record is made by then, and the
    // third call's name is written into it).
    FrameAnswers NextFrame(EFailure failure = EFailure::None) {
        FrameAnswers a;
        if (!m_posts.WaitFor(++m_nPostsSeen)) {
            ADD_FAILURE() << "no frame-ready post";
            return a;
        }
        m_nPostsSeen = m_posts.Posts();
        PeakInfo peak{};
        int deviceInfo[2] = {};
        a.nPeak = m_api.ZOLV_GetPeakPos(&peak);
        a.nImage =
            m_api.ZOLV_GetImage(m_buffers[0].get(), kSourceImageMode, 0, 0, 0, &a.nOut, 0, 0);
        t_failure = failure;
        a.nDeviceInfo = m_api.ZOLV_GetDeviceInfo(0, deviceInfo);
        a.pSmall = m_api.ZOLV_GetSmallImageW(&a.nSmallWidth, &a.nSmallHeight);
        t_failure = EFailure::None;
        return a;
    }

    std::string Stderr() {
        std::fflush(stderr);
        return ReadAll(m_strDir + "/stderr.txt");
    }

    std::string m_strDir;
    std::string m_strRec;
    int m_nSavedErr = -1;
    CModule m_module;
    CameraApi m_api;
    FrameBufferPtr m_buffers[3];
    std::array<int, 2048> m_table{};
    CFramePostCounter m_posts;
    int m_nPostsSeen = 0;
};

TEST_P(RecorderOutOfMemory, StopsRecordingWithOneLineAndTheCameraGoesOn) {
    const FailureCase& c = GetParam();
    FrameAnswers before;
    for (int i = 0; i < 3; ++i) {
        before = NextFrame();
    }
    ASSERT_NE(before.nImage, 0);
    ASSERT_NE(before.pSmall, nullptr);
    ASSERT_GE(before.nOut, 0);
    const int zoomAnswer = m_api.ZOLV_SetZoom(50);
    ASSERT_NE(Stderr().find("recording to " + m_strRec), std::string::npos) << Stderr();

    // The call under failure answers as the maker answers.
    const int failedBefore = g_nFailed.load();
    if (c.call == ECall::SessionCall) {
        t_failure = c.failure;
        const int answer = m_api.ZOLV_SetZoom(50);
        t_failure = EFailure::None;
        EXPECT_EQ(answer, zoomAnswer);
    } else {
        const FrameAnswers during = NextFrame(c.failure);
        EXPECT_EQ(during.nPeak, before.nPeak);
        EXPECT_EQ(during.nImage, before.nImage);
        EXPECT_GT(during.nOut, before.nOut);
        EXPECT_EQ(during.nDeviceInfo, before.nDeviceInfo);
        EXPECT_NE(during.pSmall, nullptr);
        EXPECT_EQ(during.nSmallWidth, before.nSmallWidth);
        EXPECT_EQ(during.nSmallHeight, before.nSmallHeight);
    }
    ASSERT_GT(g_nFailed.load(), failedBefore) << "nothing was allocated under failure";

    const std::string said = Stderr();
    EXPECT_EQ(CountOf(said, "recording stopped"), 1) << said;
    EXPECT_NE(said.find("recording stopped: out of memory; the camera keeps working"),
              std::string::npos)
        << said;

    // The camera goes on, frame after frame; the recording holds nothing more.
    const int recorded = RecordedFrames(m_strRec);
    EXPECT_GT(recorded, 0);
    int lastOut = -1;
    for (int i = 0; i < 3; ++i) {
        const FrameAnswers after = NextFrame();
        EXPECT_EQ(after.nImage, before.nImage);
        EXPECT_GT(after.nOut, lastOut);
        EXPECT_NE(after.pSmall, nullptr);
        lastOut = after.nOut;
    }
    EXPECT_EQ(m_api.ZOLV_SetZoom(50), zoomAnswer);
    EXPECT_NE(m_api.ZOLV_StopCam(0), 0);
    EXPECT_NE(m_api.ZOLV_StartCam(0), 0);
    EXPECT_EQ(RecordedFrames(m_strRec), recorded);
    EXPECT_EQ(CountOf(Stderr(), "recording stopped"), 1);

    // What was recorded before is a recording the tools read, every image with it.
    rec::CRecording recording;
    std::string err;
    ASSERT_TRUE(recording.Open(m_strRec, true, &err)) << err;
    EXPECT_EQ(static_cast<int>(recording.FrameCount()), recorded);
}

// Memory runs out on the recorder's writer thread: recording stops with one line, the camera goes
// on, and the recording says it stopped rather than that it is complete.
TEST_F(RecorderOutOfMemory, WriterStopsTheRecordingWhichSaysSo) {
    // Some frames written first, so the recording holds what came before the failure.
    for (int i = 0; i < 300 && RecordedFrames(m_strRec) < 2; ++i) {
        NextFrame();
    }
    ASSERT_GE(RecordedFrames(m_strRec), 2) << Stderr();
    ASSERT_NE(Stderr().find("recording to " + m_strRec), std::string::npos) << Stderr();

    const int failedBefore = g_nFailed.load();
    g_bFailOtherThreads = true;
    // The writer meets the failure with the next frame it writes.
    for (int i = 0; i < 300 && CountOf(Stderr(), "recording stopped") == 0; ++i) {
        NextFrame();
    }
    g_bFailOtherThreads = false;
    ASSERT_GT(g_nFailed.load(), failedBefore) << "nothing was allocated under failure";
    const std::string said = Stderr();
    EXPECT_EQ(CountOf(said, "recording stopped"), 1) << said;
    EXPECT_NE(said.find("recording stopped: out of memory; the camera keeps working"),
              std::string::npos)
        << said;

    const FrameAnswers after = NextFrame();
    EXPECT_NE(after.nImage, 0);
    EXPECT_NE(after.pSmall, nullptr);
    EXPECT_NE(m_api.ZOLV_StopCam(0), 0);
    m_api.ExitZolvCam();
    EXPECT_EQ(CountOf(Stderr(), "recording stopped"), 1);

    rec::CRecording recording;
    std::string err;
    ASSERT_TRUE(recording.Open(m_strRec, false, &err)) << err;
    EXPECT_FALSE(recording.Session().bComplete);
    EXPECT_EQ(recording.Session().stopped, "out of memory");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RecorderOutOfMemory,
    ::testing::Values(FailureCase{"SessionCallOnce", ECall::SessionCall, EFailure::Once},
                      FailureCase{"SessionCallAll", ECall::SessionCall, EFailure::All},
                      FailureCase{"FrameOnce", ECall::Frame, EFailure::Once},
                      FailureCase{"FrameAll", ECall::Frame, EFailure::All}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
