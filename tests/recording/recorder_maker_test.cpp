// The recorder and the library it loads as the maker's: a recorder under the maker's name (a
// copy of itself or a link to it) or a library without the entries that open a camera is
// refused with one line naming the file and why, and the camera reads as not connected, with
// nothing recorded and no crash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "camera/CameraApi.h"
#include "camera/Records.h"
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

}  // namespace
