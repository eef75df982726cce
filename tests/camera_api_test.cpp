#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "camera/CameraApi.h"
#include "camera/LibrarySearch.h"
#include "platform/ExecutablePath.h"
#include "tests/support/FakeCameraLibrary.h"
#include "tests/support/TestSystem.h"

#if defined(_WIN32)
#include "platform/WideText_win32.h"
#else
#include <unistd.h>
#endif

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

// The folder of the library that exports only three entries. Under Wine no Unix path reaches
// the program, so on Windows it is named relative to the program's own folder.
std::string PartialCamDir() {
#if defined(_WIN32)
    return ExecutableDirectory() + "\\" + ZOLV_PARTIAL_CAM_SUBDIR;
#else
    return ZOLV_PARTIAL_CAM_DIR;
#endif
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
    ASSERT_TRUE(LoadCameraLibraryFrom(module, PartialCamDir())) << module.LastError();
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
    ASSERT_TRUE(LoadCameraLibraryFrom(module, PartialCamDir()));
    ASSERT_GT(PresentCount(g_cam), 0);
    EXPECT_FALSE(LoadCameraLibraryFrom(module, empty));
    EXPECT_FALSE(module.IsLoaded());
    EXPECT_EQ(PresentCount(g_cam), 0);
    EXPECT_FALSE(LoadCameraLibraryFrom(module, ""));
    EXPECT_FALSE(LoadCameraLibraryFrom(module, "relative/dir"));
    EXPECT_EQ(PresentCount(g_cam), 0);
    RemoveDir(empty);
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

#if !defined(_WIN32)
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
#else   // _WIN32

TEST(ExecutableDirectoryTest, HoldsThisTestProgram) {
    const std::string path = ExecutablePath();
    const std::string dir = ExecutableDirectory();
    // A full path with its drive, never one relative to the current folder.
    ASSERT_GE(dir.size(), 3u) << dir;
    EXPECT_EQ(dir[1], ':') << dir;
    EXPECT_EQ(dir[2], '\\') << dir;
    EXPECT_EQ(path.rfind(dir + "\\", 0), 0u) << path;
    EXPECT_TRUE(FileExists(dir + "\\" + FileStem(path) + ".exe")) << path;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The file a loaded entry's code comes from; empty when it cannot be told.
std::string ModuleFileOf(const void* entry) {
    HMODULE hModule = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<LPCWSTR>(entry), &hModule)) {
        return {};
    }
    wchar_t buf[4096];
    const DWORD n = GetModuleFileNameW(hModule, buf, 4096);
    return n > 0 && n < 4096 ? Utf8FromWide(std::wstring_view(buf, n)) : std::string();
}

// Where a copy of the partial library is planted: places the loader's default search by name
// reaches after the program's folder and the system folders.
enum class EPlant { WorkingFolder, SearchPath };

const char* NameOf(EPlant plant) {
    return plant == EPlant::WorkingFolder ? "WorkingFolder" : "SearchPath";
}

void PrintTo(EPlant plant, std::ostream* os) {
    *os << NameOf(plant);
}

class PlantedLibraryTest : public ::testing::TestWithParam<EPlant> {
protected:
    void SetUp() override {
        m_strOldCwd = CurrentDir();
        ASSERT_FALSE(m_strOldCwd.empty());
        const char* path = std::getenv("PATH");
        m_bHadPath = path != nullptr;
        m_strOldPath = path != nullptr ? path : "";
        m_strPlant = MakeTempDir();
        m_strElsewhere = MakeTempDir();
        ASSERT_FALSE(m_strPlant.empty());
        ASSERT_FALSE(m_strElsewhere.empty());
        m_strPlanted = m_strPlant + "\\" + kCameraLibraryName;
        ASSERT_TRUE(CopyFileW(WideFromUtf8(PartialCamDir() + "\\" + kCameraLibraryName).c_str(),
                              WideFromUtf8(m_strPlanted).c_str(), TRUE))
            << GetLastError();
        if (GetParam() == EPlant::WorkingFolder) {
            ASSERT_TRUE(ChangeDir(m_strPlant));
        } else {
            ASSERT_TRUE(ChangeDir(m_strElsewhere));
            SetEnv("PATH", (m_strPlant + ";" + m_strOldPath).c_str());
        }
    }
    void TearDown() override {
        UnloadCameraLibrary(m_module);
        EXPECT_TRUE(ChangeDir(m_strOldCwd));
        if (m_bHadPath) {
            SetEnv("PATH", m_strOldPath.c_str());
        } else {
            UnsetEnv("PATH");
        }
        DeleteFileW(WideFromUtf8(m_strPlanted).c_str());
        RemoveDir(m_strPlant);
        RemoveDir(m_strElsewhere);
    }

    CModule m_module;
    std::string m_strOldCwd, m_strOldPath, m_strPlant, m_strElsewhere, m_strPlanted;
    bool m_bHadPath = false;
};

TEST_P(PlantedLibraryTest, IsNeverLoaded) {
    const std::string beside = ExecutableDirectory() + "\\" + kCameraLibraryName;
    const bool bStandInBeside = FileExists(beside);
    // What a plain load by name would take: the library beside the program when there is one,
    // else the planted one (the partial library answers 7). Without either this test would
    // prove nothing.
    HMODULE hPlain = LoadLibraryW(WideFromUtf8(kCameraLibraryName).c_str());
    ASSERT_NE(hPlain, nullptr) << "the default search reaches no camera library at all";
    const auto pfnConnected = reinterpret_cast<PFN_ZOLV_IsCameraConnected>(
        reinterpret_cast<void*>(GetProcAddress(hPlain, "ZOLV_IsCameraConnected")));
    const bool bPlainTookPlanted = pfnConnected != nullptr && pfnConnected() == 7;
    FreeLibrary(hPlain);
    EXPECT_EQ(bPlainTookPlanted, !bStandInBeside);

    const bool bLoaded = LoadCameraLibrary(m_module);
    if (bStandInBeside) {
        // The program's own folder comes first, by full path.
        ASSERT_TRUE(bLoaded) << m_module.LastError();
        ASSERT_NE(g_cam.InitZolvCam, nullptr);
        EXPECT_EQ(Lower(ModuleFileOf(reinterpret_cast<const void*>(g_cam.InitZolvCam))),
                  Lower(beside));
        EXPECT_EQ(PresentCount(g_cam), static_cast<int>(Presence(g_cam).size()));
    } else {
        EXPECT_FALSE(bLoaded);
        EXPECT_EQ(PresentCount(g_cam), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, PlantedLibraryTest,
                         ::testing::Values(EPlant::WorkingFolder, EPlant::SearchPath),
                         [](const auto& info) { return std::string(NameOf(info.param)); });
#endif  // _WIN32

}  // namespace
