#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "camera/CameraApi.h"
#include "camera/LibrarySearch.h"
#include "platform/ExecutablePath.h"
#include "tests/support/FakeCameraLibrary.h"
#include "tests/support/TestSystem.h"

#if defined(_WIN32)
#include "system/WideText_win32.h"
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

// What a user needs to tell a missing file from a broken one: every place tried, with the
// loader's own reason, in one line.
TEST_F(CameraApiTest, AFailedLoadSaysWhereItLookedAndWhy) {
    {
        CModule probe;
        if (probe.Load(kCameraLibraryName)) {
            GTEST_SKIP() << "a camera library is installed on the system search path";
        }
    }
    const std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
#if defined(_WIN32)
    const std::string junk = dir + "\\" + kCameraLibraryName;
#else
    const std::string junk = dir + "/" + kCameraLibraryName;
#endif
    std::ofstream(junk, std::ios::binary) << "not a library";
    std::string why;
    EXPECT_FALSE(LoadCameraLibraryFrom(module, dir, &why));
    EXPECT_NE(why.find(junk), std::string::npos) << why;  // the broken file, named
    EXPECT_NE(why.find("; "), std::string::npos) << why;  // and the places after it
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    EXPECT_GT(why.size(), junk.size() + 2) << why;  // with the loader's reason
    std::string untouched = "kept";
    ASSERT_TRUE(LoadCameraLibraryFrom(module, PartialCamDir(), &untouched));
    EXPECT_EQ(untouched, "kept");  // a success leaves it alone
    std::remove(junk.c_str());
    RemoveDir(dir);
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

TEST(ExecutableDirectoryTest, HoldsThisTestProgram) {
    const std::string dir = ExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_TRUE(FileExists(dir + "/" ZOLV_TEST_PROGRAM));
}

TEST(SearchPathTest, SplitsOnColonAndSemicolonKeepingEmptyElements) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(SplitSearchPath(""), V{});
    EXPECT_EQ(SplitSearchPath(":"), (V{"", ""}));
    EXPECT_EQ(SplitSearchPath("/a:b;/c:"), (V{"/a", "b", "/c", ""}));
    EXPECT_EQ(SplitSearchPath("/only"), V{"/only"});
}

// The files the binding tries, from inside a working directory of its own: search-path
// elements that are relative, use the loader's $ expansions or name the working directory
// under another name never make it into the list.
class CandidatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        m_strOldCwd = buf;
        m_strDir = MakeTempDir();
        ASSERT_FALSE(m_strDir.empty());
        ASSERT_EQ(mkdir((m_strDir + "/sub").c_str(), 0700), 0);
        m_strLink = m_strDir + "-link";
        ASSERT_EQ(symlink(m_strDir.c_str(), m_strLink.c_str()), 0);
        ASSERT_EQ(chdir(m_strDir.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(m_strOldCwd.c_str()), 0);
        unlink(m_strLink.c_str());
        rmdir((m_strDir + "/sub").c_str());
        rmdir(m_strDir.c_str());
    }
    // The candidates between the first folder's and the system folders'.
    std::vector<std::string> FromSearchPath(const std::string& searchPath) const {
        std::vector<std::string> all = CameraLibraryCandidates("", searchPath);
        const size_t nSystem = CameraLibraryCandidates("", "").size();
        all.resize(all.size() - nSystem);
        return all;
    }

    std::string m_strOldCwd, m_strDir, m_strLink;
};

TEST_F(CandidatesTest, OnlyAbsoluteFoldersOtherThanTheWorkingDirectoryAreTried) {
    using V = std::vector<std::string>;
    const std::string lib = std::string("/") + kCameraLibraryName;
    struct Case {
        std::string searchPath;
        V expected;
    };
    const Case cases[] = {
        {"", V{}},
        {":", V{}},
        {".", V{}},
        {"./", V{}},
        {"sub", V{}},
        {"./sub", V{}},
        {"$LIB", V{}},
        {"${PLATFORM}", V{}},
        {"/usr/$LIB", V{}},
        {"$ORIGIN/..", V{}},
        {"/proc/self/cwd", V{}},
        {m_strDir, V{}},
        {m_strLink, V{}},
        {m_strDir + "/.", V{}},
        {"/nonexistent", V{}},
        {"/usr/lib:./sub::" + m_strDir + "/sub", V{"/usr/lib" + lib, m_strDir + "/sub" + lib}},
        {"/tmp;/usr/lib/", V{"/tmp" + lib, "/usr/lib/" + std::string(kCameraLibraryName)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromSearchPath(c.searchPath), c.expected) << "LD_LIBRARY_PATH=" << c.searchPath;
    }
}

TEST_F(CandidatesTest, TheExecutablesFolderComesFirstAndTheSystemFoldersLast) {
    const std::vector<std::string> all = CameraLibraryCandidates(m_strDir, "/tmp");
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0], m_strDir + "/" + kCameraLibraryName);  // even as the working directory
    EXPECT_EQ(all[1], std::string("/tmp/") + kCameraLibraryName);
    EXPECT_EQ(all.back(), std::string("/usr/lib/") + kCameraLibraryName);
    for (const std::string& path : all) {
        EXPECT_EQ(path.front(), '/') << path;
    }
    EXPECT_EQ(CameraLibraryCandidates("relative", "").front().front(), '/');
}

// A library planted in or under the working directory, with a search path that makes the
// system's own loader look there. A fresh process (the loader reads the search path when the
// process starts) lets the binding look for the library; the planted constructor must never
// run. The same process then asks the loader by bare name, which shows the plant was within
// the loader's reach.
struct PlantCase {
    const char* name;
    const char* searchPath;
    // Where the library is planted, under the working directory: one folder, or several
    // separated by spaces where the loader's choice depends on the processor.
    const char* folders;
    // The loader looks there on every machine we build on (Debian 12's glibc); the higher
    // hwcaps levels depend on the processor, and an empty search path is ignored.
    bool bLoaderMustReach;
};

void PrintTo(const PlantCase& c, std::ostream* os) {
    *os << c.name;
}

class PlantedLibraryTest : public ::testing::TestWithParam<PlantCase> {};

TEST_P(PlantedLibraryTest, ItsConstructorNeverRuns) {
    const PlantCase& c = GetParam();
    const std::string root = MakeTempDir();
    const std::string empty = MakeTempDir();
    ASSERT_FALSE(root.empty());
    ASSERT_FALSE(empty.empty());
    std::istringstream folders(c.folders);
    for (std::string name; folders >> name;) {
        const std::string folder = root + "/" + name;
        ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
        ASSERT_TRUE(CopyFile(std::string(ZOLV_PLANTED_CAM_DIR) + "/" + kCameraLibraryName,
                             folder + "/" + kCameraLibraryName));
    }
    const std::string mark = root + "/planted-ran";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        CSearchPathGuard guard;
        setenv("LD_LIBRARY_PATH", c.searchPath, 1);
        setenv("ZOLV_PLANTED_MARK", mark.c_str(), 1);
        // 0: never loaded, and the loader alone does reach it; 2: never loaded, and the loader
        // alone does not reach it here; 1: the binding loaded it.
        EXPECT_EXIT(
            {
                if (chdir(root.c_str()) != 0) {
                    _exit(3);
                }
                CModule module;
                LoadCameraLibraryFrom(module, empty);
                module.Free();
                if (FileExists(mark)) {
                    _exit(1);
                }
                CModule probe;
                probe.Load(kCameraLibraryName);
                _exit(FileExists(mark) ? 0 : 2);
            },
            [&c](int status) {
                return WIFEXITED(status) && (WEXITSTATUS(status) == 0 ||
                                             (!c.bLoaderMustReach && WEXITSTATUS(status) == 2));
            },
            "");
        unsetenv("ZOLV_PLANTED_MARK");
    }
    ASSERT_EQ(std::system(("rm -rf '" + root + "' '" + empty + "'").c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, PlantedLibraryTest,
    ::testing::Values(PlantCase{"EmptyPath", "", ".", false},  // set but empty: ignored
                      PlantCase{"EmptyElement", ":", ".", true}, PlantCase{"Dot", ".", ".", true},
                      PlantCase{"DotSub", "./sub", "sub", true},
                      PlantCase{"Lib", "$LIB", "lib/x86_64-linux-gnu", true},
                      // glibc names the platform after the processor on Intel machines.
                      PlantCase{"Platform", "${PLATFORM}", "x86_64 haswell xeon_phi", true},
                      PlantCase{"ProcSelfCwd", "/proc/self/cwd", ".", true},
                      PlantCase{"HwcapsV2", ".", "glibc-hwcaps/x86-64-v2", true},
                      PlantCase{"HwcapsV3", ".", "glibc-hwcaps/x86-64-v3", false},
                      PlantCase{"HwcapsV4", ".", "glibc-hwcaps/x86-64-v4", false},
                      PlantCase{"Tls", ".", "tls", true},
                      PlantCase{"PlatformFolder", ".", "x86_64", true}),
    [](const ::testing::TestParamInfo<PlantCase>& info) { return std::string(info.param.name); });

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
        EXPECT_EQ(Lower(ModuleFileOf(reinterpret_cast<const void*>(LibraryEntries().InitZolvCam))),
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
