// The recorder and the library it loads as the maker's: a recorder under the maker's name (a
// copy of itself or a link to it) or a library without the entries that open a camera is
// refused with one line naming the file and why, and the camera reads as not connected, with
// nothing recorded and no crash; of a small image the recorder copies only what the viewer
// reads, so a library whose claimed size exceeds its memory is not over-read once recorded.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "camera/SmallImageReach.h"
#include "recording/RecReader.h"
#include "system/Module.h"
#include "tests/support/TestSystem.h"

namespace fs = std::filesystem;

namespace {

constexpr char kRecorderLine[] = "libzolvEYE_CAM (recorder): ";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The recorder's lines among what was said.
std::vector<std::string> RecorderLines(const std::string& said) {
    std::vector<std::string> lines;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(kRecorderLine, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The recorder copied as the camera library into a folder of its own, with what the case puts
// beside it as the maker's library; standard error goes to a file.
class RecorderMaker : public ::testing::Test {
protected:
    void SetUp() override {
        m_strDir = MakeTempDir();
        ASSERT_FALSE(m_strDir.empty());
        std::error_code ec;
        fs::copy_file(ZOLV_RECORDER_LIBRARY, Recorder(), ec);
        ASSERT_FALSE(ec) << ec.message();
        m_strRec = m_strDir + "/rec";
        SetEnv("ZOLVREC_DIR", m_strRec.c_str());
        std::fflush(stderr);
        m_nSavedErr = dup(2);
        const int fd = open((m_strDir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        dup2(fd, 2);
        close(fd);
    }

    void TearDown() override {
        if (m_api.ExitZolvCam != nullptr) {
            m_api.ExitZolvCam();
        }
        m_module.Free();
        if (m_nSavedErr >= 0) {
            std::fflush(stderr);
            dup2(m_nSavedErr, 2);
            close(m_nSavedErr);
        }
        UnsetEnv("ZOLVREC_DIR");
        fs::remove_all(m_strDir);
    }

    std::string Recorder() const { return m_strDir + "/libzolvEYE_CAM.so"; }
    std::string Maker() const { return m_strDir + "/libzolvEYE_CAM.maker.so"; }

    void LoadRecorder() {
        ASSERT_TRUE(m_module.Load(Recorder())) << m_module.LastError();
        ResolveCameraEntries(m_api,
                             [&](const char* name) { return m_module.GetProcAddress(name); });
        ASSERT_NE(m_api.ZOLV_IsCameraConnected, nullptr);
    }

    int Init() {
        return m_api.InitZolvCam(nullptr, WM_FRAME_READY, -1, 30, m_buffer.get(), nullptr, nullptr,
                                 0);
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
    FrameBufferPtr m_buffer = AllocFrameBuffer();
};

// What is put where the maker's library belongs.
enum class EMaker { CopyOfRecorder, LinkToRecorder, LinkToACopyOfRecorder, NoEntries, NoInit };

struct RefusedCase {
    const char* name;
    EMaker maker;
    const char* why;  // in the recorder's one line
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RecorderMakerRefused : public RecorderMaker,
                             public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RecorderMakerRefused, OneLineNamesTheFileAndTheCameraIsNotConnected) {
    const RefusedCase& c = GetParam();
    std::error_code ec;
    switch (c.maker) {
        case EMaker::CopyOfRecorder:
            fs::copy_file(ZOLV_RECORDER_LIBRARY, Maker(), ec);
            break;
        case EMaker::LinkToRecorder:
            fs::create_symlink("libzolvEYE_CAM.so", Maker(), ec);
            break;
        case EMaker::LinkToACopyOfRecorder:
            fs::copy_file(ZOLV_RECORDER_LIBRARY, m_strDir + "/other.so", ec);
            fs::create_symlink(m_strDir + "/other.so", Maker(), ec);
            break;
        case EMaker::NoEntries:
            fs::copy_file(ZOLV_NO_ENTRIES_LIBRARY, Maker(), ec);
            break;
        case EMaker::NoInit:
            fs::copy_file(ZOLV_PARTIAL_LIBRARY, Maker(), ec);
            break;
    }
    ASSERT_FALSE(ec) << ec.message();
    LoadRecorder();

    EXPECT_EQ(m_api.ZOLV_IsCameraConnected(), 0);
    EXPECT_EQ(Init(), 0);
    EXPECT_EQ(m_api.ZOLV_StartCam(0), 0);
    int w = -1;
    int h = -1;
    EXPECT_EQ(m_api.ZOLV_GetSmallImageW(&w, &h), nullptr);

    const std::vector<std::string> lines = RecorderLines(Stderr());
    ASSERT_EQ(lines.size(), 1u) << Stderr();
    EXPECT_NE(lines[0].find(Maker()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("reporting no camera"), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(m_strRec));
}

INSTANTIATE_TEST_SUITE_P(
    Makers, RecorderMakerRefused,
    ::testing::Values(
        RefusedCase{"CopyOfTheRecorder", EMaker::CopyOfRecorder, "is a recorder"},
        RefusedCase{"LinkToTheRecorderItself", EMaker::LinkToRecorder, "is a recorder"},
        RefusedCase{"LinkToACopyOfTheRecorder", EMaker::LinkToACopyOfRecorder, "is a recorder"},
        RefusedCase{"LibraryWithoutEntries", EMaker::NoEntries,
                    "exports none of the camera library's entries"},
        RefusedCase{"LibraryWithoutInitZolvCam", EMaker::NoInit, "lacks InitZolvCam"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// A frame's source width and the small image's claimed size.
struct SmallCase {
    int nFrameWidth;
    int nSmallWidth;
    int nSmallHeight;
};

// The small image's samples as recorded: what the viewer reads of each frame, and no more, is
// the library's; the rest is 0. The library holds only what the viewer reads (ShortSmallCam).
TEST_F(RecorderMaker, ASmallImageIsCopiedAsFarAsTheViewerReadsIt) {
    const std::vector<SmallCase> cases = {
        {640, 320, 240},   // the usual: all of it
        {1280, 320, 720},  // claims four times what a 1280-wide frame reads
        {1280, 640, 720},  // twice
        {100, 3, 700},     // blocks of 33: a partial last block row
        {640, 1280, 720},  // wider than the frame: nothing is read
        {0, 320, 240},     // a frame of no width: nothing
    };
    std::error_code ec;
    fs::copy_file(ZOLV_SHORT_SMALL_LIBRARY, Maker(), ec);
    ASSERT_FALSE(ec) << ec.message();
    LoadRecorder();
    ASSERT_EQ(m_api.ZOLV_IsCameraConnected(), 1) << Stderr();
    // The maker as the recorder loaded it, to set each frame's sizes.
    void* maker = dlopen(Maker().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(maker, nullptr) << dlerror();
    const auto set = reinterpret_cast<void (*)(int, int, int)>(dlsym(maker, "ShortSmallSet"));
    ASSERT_NE(set, nullptr);
    ASSERT_NE(Init(), 0);
    for (const SmallCase& c : cases) {
        set(c.nFrameWidth, c.nSmallWidth, c.nSmallHeight);
        int out = 0;
        int w = 0;
        int h = 0;
        ASSERT_NE(m_api.ZOLV_GetImage(m_buffer.get(), 8, 0, 0, 0, &out, 0, 0), 0);
        ASSERT_NE(m_api.ZOLV_GetSmallImageW(&w, &h), nullptr);
        EXPECT_EQ(w, c.nSmallWidth);
        EXPECT_EQ(h, c.nSmallHeight);
    }
    m_api.ExitZolvCam();
    m_api = CameraApi{};
    dlclose(maker);

    rec::CRecording recording;
    std::string err;
    ASSERT_TRUE(recording.Open(m_strRec, true, &err)) << err;
    ASSERT_EQ(recording.FrameCount(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const SmallCase& c = cases[i];
        SCOPED_TRACE(::testing::Message() << c.nFrameWidth << " wide, small image claimed "
                                          << c.nSmallWidth << " x " << c.nSmallHeight);
        rec::FrameRecord frame;
        ASSERT_TRUE(recording.ReadFrame(i, &frame, &err)) << err;
        rec::FrameImages images;
        ASSERT_TRUE(recording.LoadImages(frame, &images, &err)) << err;
        ASSERT_EQ(images.small.width, c.nSmallWidth);
        ASSERT_EQ(images.small.height, c.nSmallHeight);
        const size_t all = size_t(c.nSmallWidth) * size_t(c.nSmallHeight);
        ASSERT_EQ(images.small.data.size(), all * 2);
        const auto reach =
            static_cast<size_t>(SmallImageReach(c.nFrameWidth, c.nSmallWidth, c.nSmallHeight));
        size_t wrong = 0;
        for (size_t k = 0; k < all; ++k) {
            uint16_t v = 0;
            std::memcpy(&v, images.small.data.data() + 2 * k, 2);
            wrong += v != (k < reach ? static_cast<uint16_t>(k + 1) : 0) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u) << "of " << all << " samples, " << reach << " read";
    }
}

}  // namespace
