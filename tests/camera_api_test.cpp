#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "camera/CameraApi.h"
#include "camera/LibrarySearch.h"
#include "tests/support/FakeCameraLibrary.h"

namespace {

// Every entry of api by name, in resolution order.
std::vector<std::pair<std::string, bool>> Presence(const CameraApi& api) {
    return {{"ZOLV_IsCameraConnected", api.ZOLV_IsCameraConnected != nullptr},
            {"InitZolvCam", api.InitZolvCam != nullptr},
            {"ExitZolvCam", api.ExitZolvCam != nullptr},
            {"ZOLV_StartCam", api.ZOLV_StartCam != nullptr},
            {"ZOLV_StopCam", api.ZOLV_StopCam != nullptr},
            {"ZOLV_SetDepthRange", api.ZOLV_SetDepthRange != nullptr},
            {"ZOLV_SetResolution", api.ZOLV_SetResolution != nullptr},
            {"ZOLV_GetImage", api.ZOLV_GetImage != nullptr},
            {"ZOLV_GetGrayImage", api.ZOLV_GetGrayImage != nullptr},
            {"ZOLV_GetColorImage", api.ZOLV_GetColorImage != nullptr},
            {"ZOLV_SetZoom", api.ZOLV_SetZoom != nullptr},
            {"ZOLV_LoadZDTable", api.ZOLV_LoadZDTable != nullptr},
            {"ZOLV_GetSmallImage", api.ZOLV_GetSmallImage != nullptr},
            {"ZOLV_GetSmallImageW", api.ZOLV_GetSmallImageW != nullptr},
            {"ZOLV_IsNearObject", api.ZOLV_IsNearObject != nullptr},
            {"ZOLV_GetPeakPos", api.ZOLV_GetPeakPos != nullptr},
            {"ZOLV_GetObject", api.ZOLV_GetObject != nullptr},
            {"ZOLV_SetEnableNear", api.ZOLV_SetEnableNear != nullptr},
            {"ZOLV_GetDeviceInfo", api.ZOLV_GetDeviceInfo != nullptr},
            {"ZOLV_GetPType", api.ZOLV_GetPType != nullptr},
            {"ZOLV_SetSavingMode", api.ZOLV_SetSavingMode != nullptr}};
}

int PresentCount(const CameraApi& api) {
    int n = 0;
    for (const auto& [name, present] : Presence(api)) {
        n += present ? 1 : 0;
    }
    return n;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

std::string MakeTempDir() {
    std::string templ = ::testing::TempDir() + "zolv_cam_XXXXXX";
    const char* dir = mkdtemp(templ.data());
    return dir != nullptr ? std::string(dir) : std::string();
}

class CameraApiTest : public ::testing::Test {
protected:
    ~CameraApiTest() override { UnloadCameraLibrary(module); }
    CModule module;
};

TEST_F(CameraApiTest, NamesMatchTheFakeTable) {
    std::vector<std::string> names;
    for (const auto& [name, present] : Presence(g_cam)) {
        names.push_back(name);
    }
    EXPECT_EQ(names, CFakeCameraLibrary::EntryNames());
}

TEST_F(CameraApiTest, ResolvesWhatTheLibraryExportsAndLeavesTheRestAbsent) {
    ASSERT_TRUE(LoadCameraLibraryFrom(module, ZOLV_PARTIAL_CAM_DIR)) << module.LastError();
    EXPECT_TRUE(module.IsLoaded());
    for (const auto& [name, present] : Presence(g_cam)) {
        const bool exported = name == "ZOLV_IsCameraConnected" || name == "ZOLV_GetPeakPos" ||
                              name == "ZOLV_SetSavingMode";
        EXPECT_EQ(present, exported) << name;
    }
    ASSERT_NE(g_cam.ZOLV_IsCameraConnected, nullptr);
    EXPECT_EQ(g_cam.ZOLV_IsCameraConnected(), 7);
    ASSERT_NE(g_cam.ZOLV_SetSavingMode, nullptr);
    EXPECT_EQ(g_cam.ZOLV_SetSavingMode(4), 5);

    UnloadCameraLibrary(module);
    EXPECT_EQ(PresentCount(g_cam), 0);
    EXPECT_FALSE(module.IsLoaded());
}

TEST_F(CameraApiTest, DirectoryWithoutTheLibraryFailsAndDropsEarlierEntries) {
    {
        CModule probe;
        if (probe.Load(kCameraLibraryName)) {
            GTEST_SKIP() << "a camera library is installed on the system search path";
        }
    }
    const std::string empty = MakeTempDir();
    ASSERT_FALSE(empty.empty());
    ASSERT_TRUE(LoadCameraLibraryFrom(module, ZOLV_PARTIAL_CAM_DIR));
    ASSERT_GT(PresentCount(g_cam), 0);
    EXPECT_FALSE(LoadCameraLibraryFrom(module, empty));
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_EQ(PresentCount(g_cam), 0);
    EXPECT_FALSE(LoadCameraLibraryFrom(module, ""));
    EXPECT_FALSE(LoadCameraLibraryFrom(module, "relative/dir"));
    EXPECT_EQ(PresentCount(g_cam), 0);
    rmdir(empty.c_str());
}

// Restores LD_LIBRARY_PATH on scope exit.
class CSearchPathGuard {
public:
    CSearchPathGuard() {
        const char* v = std::getenv("LD_LIBRARY_PATH");
        m_bHad = v != nullptr;
        m_strOld = v != nullptr ? v : "";
    }
    ~CSearchPathGuard() {
        if (m_bHad) {
            setenv("LD_LIBRARY_PATH", m_strOld.c_str(), 1);
        } else {
            unsetenv("LD_LIBRARY_PATH");
        }
    }

private:
    bool m_bHad = false;
    std::string m_strOld;
};

bool CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() && out.good();
}

TEST_F(CameraApiTest, AbsoluteSearchPathDirectoryIsTriedByFullPath) {
    const std::string empty = MakeTempDir();
    ASSERT_FALSE(empty.empty());
    CSearchPathGuard guard;
    setenv("LD_LIBRARY_PATH", (std::string("/nonexistent:") + ZOLV_PARTIAL_CAM_DIR).c_str(), 1);
    EXPECT_TRUE(LoadCameraLibraryFrom(module, empty));
    EXPECT_NE(g_cam.ZOLV_GetPeakPos, nullptr);
    rmdir(empty.c_str());
}

// A fresh process whose loader honours an empty search-path element (the current directory):
// a bare-name load there would pick up a library planted in the current directory, the
// binding must not.
TEST(CameraApiDeathTest, LibraryInTheWorkingDirectoryIsNeverLoaded) {
    const std::string planted = MakeTempDir();
    const std::string empty = MakeTempDir();
    ASSERT_FALSE(planted.empty());
    ASSERT_FALSE(empty.empty());
    const std::string file = planted + "/" + kCameraLibraryName;
    ASSERT_TRUE(CopyFile(std::string(ZOLV_PARTIAL_CAM_DIR) + "/" + kCameraLibraryName, file));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        CSearchPathGuard guard;
        setenv("LD_LIBRARY_PATH", ":", 1);
        EXPECT_EXIT(
            {
                if (chdir(planted.c_str()) != 0) {
                    _exit(3);
                }
                CModule probe;
                const bool bRawFinds = probe.Load(kCameraLibraryName);
                probe.Free();
                CModule module;
                const bool bBindingLoads = LoadCameraLibraryFrom(module, empty);
                // 0: refused as it must be; 1: loaded from the working directory;
                // 2: this process's loader did not see the planted file at all.
                _exit(!bRawFinds ? 2 : (bBindingLoads ? 1 : 0));
            },
            ::testing::ExitedWithCode(0), "");
    }
    std::remove(file.c_str());
    rmdir(planted.c_str());
    rmdir(empty.c_str());
}

TEST_F(CameraApiTest, StandInBesideTheExecutableResolvesAllEntries) {
    const std::string dir = ExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    if (!FileExists(dir + "/" + kCameraLibraryName)) {
        GTEST_SKIP() << "stand-in camera library not built in " << dir;
    }
    ASSERT_TRUE(LoadCameraLibrary(module)) << module.LastError();
    for (const auto& [name, present] : Presence(g_cam)) {
        EXPECT_TRUE(present) << name;
    }
    UnloadCameraLibrary(module);
    EXPECT_EQ(PresentCount(g_cam), 0);
}

TEST(ExecutableDirectoryTest, HoldsThisTestProgram) {
    const std::string dir = ExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_TRUE(FileExists(dir + "/camera_api_test"));
}

TEST(SearchPathTest, SplitsOnColonAndSemicolonKeepingEmptyElements) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(SplitSearchPath(""), V{});
    EXPECT_EQ(SplitSearchPath(":"), (V{"", ""}));
    EXPECT_EQ(SplitSearchPath("/a:b;/c:"), (V{"/a", "b", "/c", ""}));
    EXPECT_EQ(SplitSearchPath("/only"), V{"/only"});
}

// Relative elements of the search path are resolved against the current directory, so a
// library planted there would be found by a bare-name load.
class WorkingDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        m_strOldCwd = buf;
        m_strDir = MakeTempDir();
        ASSERT_FALSE(m_strDir.empty());
        ASSERT_EQ(mkdir((m_strDir + "/sub").c_str(), 0700), 0);
        ASSERT_EQ(chdir(m_strDir.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(m_strOldCwd.c_str()), 0);
        std::remove((m_strDir + "/sub/" + kCameraLibraryName).c_str());
        std::remove((m_strDir + "/" + kCameraLibraryName).c_str());
        rmdir((m_strDir + "/sub").c_str());
        rmdir(m_strDir.c_str());
    }
    void Plant(const std::string& rel) { std::ofstream(m_strDir + "/" + rel) << "x"; }

    std::string m_strOldCwd;
    std::string m_strDir;
};

TEST_F(WorkingDirTest, NothingPlantedReachesNothing) {
    for (const char* path : {"", ":", ".", "sub", "/usr/lib:", "./sub:."}) {
        EXPECT_FALSE(SearchPathReachesWorkingDir(path, kCameraLibraryName)) << path;
    }
}

TEST_F(WorkingDirTest, EmptyOrDotElementReachesAPlantedLibrary) {
    Plant(kCameraLibraryName);
    struct Case {
        const char* path;
        bool reaches;
    };
    for (const Case& c :
         {Case{"", false}, Case{":", true}, Case{"/usr/lib:", true}, Case{":/usr/lib", true},
          Case{"/usr/lib::/lib", true}, Case{".", true}, Case{"/usr/lib;.", true}, Case{"./", true},
          Case{"sub", false}, Case{"/usr/lib", false}, Case{m_strDir.c_str(), false}}) {
        EXPECT_EQ(SearchPathReachesWorkingDir(c.path, kCameraLibraryName), c.reaches) << c.path;
    }
}

TEST_F(WorkingDirTest, RelativeSubdirectoryReachesAPlantedLibrary) {
    Plant(std::string("sub/") + kCameraLibraryName);
    EXPECT_TRUE(SearchPathReachesWorkingDir("sub", kCameraLibraryName));
    EXPECT_TRUE(SearchPathReachesWorkingDir("/usr/lib:./sub", kCameraLibraryName));
    EXPECT_FALSE(SearchPathReachesWorkingDir(":", kCameraLibraryName));
}

}  // namespace
