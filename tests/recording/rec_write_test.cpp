// Writes that cannot be redirected: every file a recording's writers make is new, so a file, a
// folder or a link planted under its name (dangling or leading out of the folder) fails the
// write and is left as it was; session.json is replaced through a temporary of a unique name;
// a session's folder is claimed by creating it, so two recorders started in the same second
// each get one; a folder holding what is left of a recording is never written into.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "recorder/RecordWriter.h"
#include "recorder/SessionFolder.h"
#include "recording/NewFile.h"
#include "recording/RecFile.h"
#include "recording/RecFormat.h"
#include "tests/support/TestSystem.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string U8(const fs::path& path) {
    const std::u8string s = path.u8string();
    return {s.begin(), s.end()};
}

fs::path FromU8(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The names in a folder, sorted.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        names.insert(U8(entry.path().filename()));
    }
    return names;
}

// What may stand under a name a writer wants.
enum class EPlanted {
    Nothing,
    File,          // a regular file
    Folder,        // a folder
    LinkOut,       // a link to a file outside the folder
    DanglingLink,  // a link to a name nothing has
    LinkToFolder,  // a link to a folder outside
};

class RecWrite : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::path(MakeTempDir());
        ASSERT_FALSE(m_root.empty());
        m_outside = m_root / "outside";
        fs::create_directory(m_outside);
        m_folder = m_root / "rec";
        fs::create_directory(m_folder);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // Puts what under name in the folder; false when this system cannot make it (links).
    bool Plant(EPlanted what, const std::string& name) {
        const fs::path at = m_folder / name;
        std::error_code ec;
        switch (what) {
            case EPlanted::Nothing:
                return true;
            case EPlanted::File:
                WriteText(at, "planted");
                return true;
            case EPlanted::Folder:
                return fs::create_directory(at, ec);
            case EPlanted::LinkOut:
                WriteText(m_outside / "target", "outside");
                fs::create_symlink(m_outside / "target", at, ec);
                return !ec;
            case EPlanted::DanglingLink:
                fs::create_symlink(m_outside / "nothing", at, ec);
                return !ec;
            case EPlanted::LinkToFolder:
                fs::create_directory_symlink(m_outside, at, ec);
                return !ec;
        }
        return false;
    }

    fs::path m_root;
    fs::path m_outside;
    fs::path m_folder;
};

struct NewFileCase {
    const char* name;
    EPlanted planted;
    bool bReplace;  // session.json's way: a temporary, then the name
    bool bWritten;  // the write succeeds and the name holds the new bytes
};

void PrintTo(const NewFileCase& c, std::ostream* os) {
    *os << c.name;
}

class RecWriteNewFile : public RecWrite, public ::testing::WithParamInterface<NewFileCase> {};

TEST_P(RecWriteNewFile, NeverWritesThroughWhatIsPlantedUnderTheName) {
    const NewFileCase& c = GetParam();
    if (!Plant(c.planted, "f.png")) {
        GTEST_SKIP() << "this system makes no links here";
    }
    const std::set<std::string> outsideBefore = Names(m_outside);
    std::string err;
    const std::string bytes = "new bytes";
    const bool ok =
        rec::WriteWholeFile(U8(m_folder / "f.png"), bytes.data(), bytes.size(), c.bReplace, &err);
    EXPECT_EQ(ok, c.bWritten) << err;
    if (c.bWritten) {
        EXPECT_EQ(fs::symlink_status(m_folder / "f.png").type(), fs::file_type::regular);
        EXPECT_EQ(ReadAll(m_folder / "f.png"), bytes);
    } else {
        EXPECT_NE(err.find("f.png"), std::string::npos) << err;
        if (c.planted == EPlanted::File) {
            EXPECT_EQ(ReadAll(m_folder / "f.png"), "planted");
        }
    }
    // Nothing outside changed, and no temporary is left behind.
    EXPECT_EQ(Names(m_outside), outsideBefore);
    if (fs::exists(m_outside / "target")) {
        EXPECT_EQ(ReadAll(m_outside / "target"), "outside");
    }
    EXPECT_EQ(Names(m_folder), std::set<std::string>{"f.png"});
}

INSTANTIATE_TEST_SUITE_P(
    Planted, RecWriteNewFile,
    ::testing::Values(
        NewFileCase{"NewNameIsWritten", EPlanted::Nothing, false, true},
        NewFileCase{"FileIsNotOverwritten", EPlanted::File, false, false},
        NewFileCase{"FolderIsRefused", EPlanted::Folder, false, false},
        NewFileCase{"LinkOutIsNotFollowed", EPlanted::LinkOut, false, false},
        NewFileCase{"DanglingLinkIsNotFollowed", EPlanted::DanglingLink, false, false},
        NewFileCase{"ReplacedFileTakesTheNewBytes", EPlanted::File, true, true},
        NewFileCase{"ReplacedLinkIsReplacedNotFollowed", EPlanted::LinkOut, true, true},
        NewFileCase{"ReplacedDanglingLinkIsReplaced", EPlanted::DanglingLink, true, true},
        NewFileCase{"ReplacingAFolderFails", EPlanted::Folder, true, false}),
    [](const ::testing::TestParamInfo<NewFileCase>& info) { return info.param.name; });

// session.json's temporary once had a fixed name: a link planted there led the write outside.
TEST_F(RecWrite, AReplacementNeverUsesAPlantedTemporaryName) {
    if (!Plant(EPlanted::LinkOut, "session.json.tmp")) {
        GTEST_SKIP() << "this system makes no links here";
    }
    std::string err;
    ASSERT_TRUE(rec::WriteWholeFile(U8(m_folder / "session.json"), "{}", 2, true, &err)) << err;
    EXPECT_EQ(ReadAll(m_folder / "session.json"), "{}");
    EXPECT_EQ(ReadAll(m_outside / "target"), "outside");
    EXPECT_EQ(Names(m_folder), (std::set<std::string>{"session.json", "session.json.tmp"}));
}

// Two writers replacing one file at once each use a temporary of their own: every replacement
// succeeds, and the file always holds one writer's bytes whole.
TEST_F(RecWrite, ConcurrentReplacementsNeverShareATemporary) {
    const std::string path = U8(m_folder / "session.json");
    std::atomic<int> failures{0};
    std::string firstErr;
    auto writer = [&](char fill) {
        const std::string bytes(4096, fill);
        for (int i = 0; i < 200; ++i) {
            std::string err;
            if (!rec::WriteWholeFile(path, bytes.data(), bytes.size(), true, &err) &&
                failures.fetch_add(1) == 0) {
                firstErr = err;
            }
        }
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0) << firstErr;
    const std::string text = ReadAll(m_folder / "session.json");
    EXPECT_TRUE(text == std::string(4096, 'a') || text == std::string(4096, 'b'));
    EXPECT_EQ(Names(m_folder), std::set<std::string>{"session.json"});
}

struct SubfolderCase {
    const char* name;
    EPlanted planted;
    bool bMade;
};

void PrintTo(const SubfolderCase& c, std::ostream* os) {
    *os << c.name;
}

class RecWriteSubfolder : public RecWrite, public ::testing::WithParamInterface<SubfolderCase> {};

// A recording's subfolder (depth/, images/) is a real folder inside it: a link of that name
// would lead every image outside.
TEST_P(RecWriteSubfolder, IsARealFolderOrNothing) {
    const SubfolderCase& c = GetParam();
    if (!Plant(c.planted, "depth")) {
        GTEST_SKIP() << "this system makes no links here";
    }
    std::string err;
    EXPECT_EQ(rec::MakeFolder(U8(m_folder / "depth"), &err), c.bMade) << err;
    if (!c.bMade) {
        EXPECT_NE(err.find("depth"), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Planted, RecWriteSubfolder,
    ::testing::Values(SubfolderCase{"Nothing", EPlanted::Nothing, true},
                      SubfolderCase{"AFolderOfItsOwn", EPlanted::Folder, true},
                      SubfolderCase{"AFile", EPlanted::File, false},
                      SubfolderCase{"ALinkToAFolder", EPlanted::LinkToFolder, false},
                      SubfolderCase{"ALinkToAFile", EPlanted::LinkOut, false}),
    [](const ::testing::TestParamInfo<SubfolderCase>& info) { return info.param.name; });

// What a folder holds before a writer starts in it, and whether it records.
struct StartCase {
    const char* name;
    std::vector<std::pair<const char*, EPlanted>> planted;
    bool bStarts;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class RecWriteStart : public RecWrite, public ::testing::WithParamInterface<StartCase> {};

// ZOLVREC_DIR naming a recording that lost its session.json once truncated its frame list and
// overwrote its images: a folder holding any of a recording's files is refused untouched.
TEST_P(RecWriteStart, RecordsOnlyWhereNothingOfARecordingIs) {
    const StartCase& c = GetParam();
    fs::create_directory(m_folder / "depth");
    for (const auto& [name, what] : c.planted) {
        if (!Plant(what, name)) {
            GTEST_SKIP() << "this system makes no links here";
        }
    }
    const std::set<std::string> before = Names(m_folder);
    const std::string framesBefore = ReadAll(m_folder / "frames.jsonl");
    recorder::CRecordWriter writer;
    rec::SessionRecord session;
    session.recorderVersion = "test";
    std::string err;
    EXPECT_EQ(writer.Start(U8(m_folder), session, &err), c.bStarts) << err;
    writer.Finish(0);
    if (c.bStarts) {
        EXPECT_TRUE(fs::is_regular_file(m_folder / "session.json"));
        EXPECT_TRUE(fs::is_regular_file(m_folder / "frames.jsonl"));
    } else {
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(Names(m_folder), before);
        EXPECT_EQ(ReadAll(m_folder / "frames.jsonl"), framesBefore);
    }
    if (fs::exists(m_outside / "target")) {
        EXPECT_EQ(ReadAll(m_outside / "target"), "outside");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RecWriteStart,
    ::testing::Values(
        StartCase{"EmptyFolder", {}, true},
        StartCase{"ARecording",
                  {{"session.json", EPlanted::File}, {"frames.jsonl", EPlanted::File}},
                  false},
        StartCase{"ARecordingWithoutItsSession", {{"frames.jsonl", EPlanted::File}}, false},
        StartCase{"AFrameListLinkedOutside", {{"frames.jsonl", EPlanted::LinkOut}}, false},
        StartCase{"ADanglingFrameListLink", {{"frames.jsonl", EPlanted::DanglingLink}}, false},
        StartCase{"AFrameListFolder", {{"frames.jsonl", EPlanted::Folder}}, false}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// An image of a lost recording under the name a new frame's image would take: recording stops
// at that frame (one line on standard error) and the image keeps its bytes.
TEST_F(RecWrite, AnImageAlreadyThereStopsRecordingAndIsKept) {
    fs::create_directory(m_folder / "depth");
    WriteText(m_folder / "depth" / "000000.png", "old image");
    recorder::CRecordWriter writer;
    std::string err;
    ASSERT_TRUE(writer.Start(U8(m_folder), rec::SessionRecord{}, &err)) << err;
    std::unique_ptr<recorder::PendingItem> item = writer.AcquireFrame();
    ASSERT_TRUE(item);
    item->frame.nFrame = 0;
    item->frame.small.bCalled = true;
    item->frame.small.bNull = false;
    item->frame.small.nWidth = 2;
    item->frame.small.nHeight = 2;
    item->small.assign(8, 7);
    writer.Submit(std::move(item));
    writer.Finish(0);
    EXPECT_TRUE(writer.Stopped());
    EXPECT_EQ(ReadAll(m_folder / "depth" / "000000.png"), "old image");
    EXPECT_EQ(ReadAll(m_folder / "frames.jsonl").find("\"frame\""), std::string::npos);
}

// Recorders started in the same second: each claims a folder of its own and records there.
TEST_F(RecWrite, SessionsStartedAtOnceEachClaimAFolderOfTheirOwn) {
    constexpr int kRecorders = 4;
    constexpr int kRounds = 10;
    const std::string base = U8(m_root / "recordings");
    // A name already there, whatever it is, belongs to someone else.
    fs::create_directories(m_root / "recordings");
    WriteText(m_root / "recordings" / "stamp-2", "not a folder");
    std::set<std::string> claimed;
    for (int round = 0; round < kRounds; ++round) {
        // The first round meets the planted name; each later one a stamp of its own.
        const std::string stamp = round == 0 ? "stamp" : "stamp" + std::to_string(round);
        std::vector<std::string> folders(kRecorders);
        std::vector<std::string> errs(kRecorders);
        std::vector<int> started(kRecorders, 0);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        threads.reserve(kRecorders);
        for (int i = 0; i < kRecorders; ++i) {
            threads.emplace_back([&, i] {
                ready.fetch_add(1);
                while (ready.load() < kRecorders) {
                    std::this_thread::yield();
                }
                folders[i] = recorder::ClaimSessionFolder(base, stamp, &errs[i]);
                if (!folders[i].empty()) {
                    recorder::CRecordWriter writer;
                    started[i] = writer.Start(folders[i], rec::SessionRecord{}, &errs[i]) ? 1 : 0;
                    writer.Finish(0);
                }
            });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        for (int i = 0; i < kRecorders; ++i) {
            EXPECT_FALSE(folders[i].empty()) << errs[i];
            EXPECT_EQ(started[i], 1) << folders[i] << ": " << errs[i];
            EXPECT_TRUE(claimed.insert(folders[i]).second) << folders[i] << " claimed twice";
            EXPECT_TRUE(fs::is_regular_file(FromU8(folders[i]) / "session.json"));
        }
    }
    EXPECT_EQ(ReadAll(m_root / "recordings" / "stamp-2"), "not a folder");
    EXPECT_EQ(claimed.count(U8(m_root / "recordings" / "stamp-2")), 0u);
}

}  // namespace
