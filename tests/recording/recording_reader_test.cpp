// The recording's readers against what a hostile or unlucky folder holds: FIFOs (or links to
// them) where files should be, each refused at once with the system's reason.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "recording/RecFile.h"
#include "recording/RecPng.h"

namespace {

namespace fs = std::filesystem;

fs::path NewFolder(const char* what) {
    const fs::path root =
        fs::temp_directory_path() /
        (std::string("zolv_reader_") + what + "_" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string DepthPng(uint16_t seed) {
    std::vector<uint16_t> samples(8 * 6);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = uint16_t(seed * 100 + i);
    }
    std::vector<uint8_t> png;
    std::string err;
    EXPECT_TRUE(rec::EncodePng(reinterpret_cast<const uint8_t*>(samples.data()), 8, 6,
                               rec::EPixelFormat::Gray16, false, 1, &png, &err))
        << err;
    return std::string(png.begin(), png.end());
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every reader of a recording's files refuses what is not a regular file at once (a FIFO would
// otherwise hold it until a writer came) and says the system's own reason for a failed open.
TEST(RecFile, OnlyRegularFilesAreReadWithTheSystemsReason) {
    const fs::path root = NewFolder("kinds");
    WriteFile(root / "file.png", DepthPng(1));
    fs::create_directories(root / "folder");
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"folder", (root / "folder").string(), "a folder, not a file"},
    };
#if defined(_WIN32)
    cases.push_back({"missing", (root / "missing.png").string(), "(error 2)"});
    cases.push_back({"device", "NUL", "not a regular file"});
#else
    cases.push_back({"missing", (root / "missing.png").string(), "No such file or directory"});
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    fs::create_symlink(root / "fifo", root / "link-to-fifo");
    fs::create_symlink(root / "gone", root / "dangling");
    cases.push_back({"FIFO", (root / "fifo").string(), "not a regular file"});
    cases.push_back({"link to a FIFO", (root / "link-to-fifo").string(), "not a regular file"});
    cases.push_back({"device", "/dev/null", "not a regular file"});
    cases.push_back(
        {"dangling link", (root / "dangling").string(), "No such file or directory (a link"});
    if (geteuid() != 0) {  // root reads whatever the permissions say
        WriteFile(root / "locked.png", DepthPng(2));
        fs::permissions(root / "locked.png", fs::perms::none);
        cases.push_back({"no permission", (root / "locked.png").string(), "Permission denied"});
    }
#endif
    for (const Case& c : cases) {
        std::string err;
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(rec::ReadWholeFile(c.path, 1 << 20, &bytes, &err)) << c.name;
        EXPECT_TRUE(Contains(err, c.reason)) << c.name << ": " << err;
        EXPECT_TRUE(Contains(err, "cannot open " + c.path)) << c.name << ": " << err;
        rec::Image image;
        err.clear();
        EXPECT_FALSE(rec::ReadPngFile(c.path, {64, 64}, &image, &err)) << c.name;
        EXPECT_TRUE(Contains(err, c.reason)) << c.name << ": " << err;
        rec::CLineReader lines;
        err.clear();
        EXPECT_FALSE(lines.Open(c.path, 1024, &err)) << c.name;
        EXPECT_TRUE(Contains(err, c.reason)) << c.name << ": " << err;
        std::string range;
        err.clear();
        EXPECT_FALSE(rec::ReadFileRange(c.path, 0, 4, &range, &err)) << c.name;
        EXPECT_TRUE(Contains(err, c.reason)) << c.name << ": " << err;
    }
    std::vector<uint8_t> bytes;
    std::string err;
    EXPECT_TRUE(rec::ReadWholeFile((root / "file.png").string(), 1 << 20, &bytes, &err)) << err;
    fs::remove_all(root);
}

}  // namespace
