// The recording's readers against what a hostile or unlucky folder holds: FIFOs (or links to
// them) where files should be, before and during play, each refused at once with the system's
// reason; frames.jsonl read line by line into a small index, each frame read again from its
// line; and PNG side chunks skipped rather than inflated.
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

#include <zlib.h>

#include "camera/CameraEntries.h"
#include "recording/DepthFolder.h"
#include "recording/RecFile.h"
#include "recording/RecFormat.h"
#include "recording/RecPng.h"
#include "recording/RecReader.h"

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

rec::FrameRecord Frame(int64_t n) {
    rec::FrameRecord fr;
    fr.nFrame = n;
    fr.fTimeMs = 33.0 * double(n);
    fr.nDroppedBefore = n % 3;
    fr.calls = {"ZOLV_GetPeakPos", "ZOLV_GetSmallImageW"};
    fr.bPeak = true;
    fr.nPeakResult = 1;
    fr.peak[5] = uint8_t(n);
    fr.small.bCalled = true;
    fr.small.bNull = false;
    fr.small.nWidth = 8;
    fr.small.nHeight = 6;
    char name[32];
    std::snprintf(name, sizeof name, "depth/%06d.png", int(n));
    fr.small.png = name;
    return fr;
}

// A recording of `frames` frames, each with its depth image, in a new folder.
fs::path MakeRecording(const char* what, int frames) {
    const fs::path root = NewFolder(what);
    fs::create_directories(root / "depth");
    WriteFile(root / rec::kSessionFile, rec::SessionToJson(rec::SessionRecord{}));
    std::string lines;
    for (int i = 0; i < frames; ++i) {
        const rec::FrameRecord fr = Frame(i);
        lines += rec::FrameToJsonLine(fr);
        WriteFile(root / fr.small.png, DepthPng(uint16_t(i)));
    }
    WriteFile(root / rec::kFramesFile, lines);
    return root;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

#if !defined(_WIN32)
// Puts a FIFO at path (in place of what was there); with bLink, a link to a FIFO beside it.
void PlantFifo(const fs::path& path, bool bLink) {
    fs::remove(path);
    if (bLink) {
        const fs::path target = path.string() + ".fifo";
        ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
        fs::create_symlink(target, path);
    } else {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
}
#endif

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

#if !defined(_WIN32)
// A FIFO (or a link to one) in a recording, found when the folder is opened or when play
// reaches it: one line naming the file, never a wait.
TEST(RecReader, AFifoInARecordingIsRefusedWhereverItIs) {
    const struct {
        const char* name;
        const char* file;
        bool bLink;
        bool bAtOpen;  // planted before the folder is opened, else while it plays
        const char* where;
    } cases[] = {
        {"session", "session.json", false, true, "session.json"},
        {"frame list", "frames.jsonl", false, true, "frames.jsonl"},
        {"link to a frame list", "frames.jsonl", true, true, "frames.jsonl"},
        {"image", "depth/000002.png", false, true, "depth/000002.png, frame 2"},
        {"link to an image", "depth/000002.png", true, true, "depth/000002.png, frame 2"},
        {"image while playing", "depth/000003.png", false, false, "depth/000003.png, frame 3"},
        {"link while playing", "depth/000003.png", true, false, "depth/000003.png, frame 3"},
    };
    for (const auto& c : cases) {
        const fs::path root = MakeRecording("fifo", 5);
        if (c.bAtOpen) {
            PlantFifo(root / c.file, c.bLink);
        }
        rec::CRecording r;
        std::string err;
        if (c.bAtOpen) {
            EXPECT_TRUE(rec::IsRecordingFolder(root.string())) << c.name;
            EXPECT_FALSE(r.Open(root.string(), true, &err)) << c.name;
        } else {
            ASSERT_TRUE(r.Open(root.string(), false, &err)) << c.name << ": " << err;
            PlantFifo(root / c.file, c.bLink);
            rec::FrameRecord fr;
            rec::FrameImages images;
            ASSERT_TRUE(r.ReadFrame(3, &fr, &err)) << c.name << ": " << err;
            EXPECT_FALSE(r.LoadImages(fr, &images, &err)) << c.name;
        }
        EXPECT_TRUE(Contains(err, c.where)) << c.name << ": " << err;
        EXPECT_TRUE(Contains(err, "not a regular file")) << c.name << ": " << err;
        fs::remove_all(root);
    }
}

// A depth folder plays its images as it goes: a PNG replaced by a FIFO (or a link to one)
// while it plays is refused at once; one there from the start is no frame of the folder.
TEST(DepthFolder, AFifoAmongTheImagesIsNeverWaitedOn) {
    for (const bool bLink : {false, true}) {
        const fs::path root = NewFolder("depthfifo");
        WriteFile(root / "0.png", DepthPng(1));
        WriteFile(root / "1.png", DepthPng(2));
        PlantFifo(root / "2.png", bLink);
        rec::CDepthFolder folder;
        std::string err;
        ASSERT_TRUE(folder.Open(root.string(), false, &err)) << err;
        EXPECT_EQ(folder.Count(), 2u) << "a FIFO is no image of the folder";
        PlantFifo(root / "1.png", bLink);
        std::vector<uint16_t> mm(4 * 3);
        EXPECT_TRUE(folder.LoadScaled(0, 1.0, 4, 3, mm.data(), &err)) << err;
        EXPECT_FALSE(folder.LoadScaled(1, 1.0, 4, 3, mm.data(), &err));
        EXPECT_TRUE(Contains(err, "1.png, frame 1")) << err;
        EXPECT_TRUE(Contains(err, "not a regular file")) << err;
        fs::remove_all(root);
    }
}

// A dangling session.json is still a recording, and the line says why it cannot be read.
TEST(RecReader, ADanglingLinkSaysSo) {
    const fs::path root = MakeRecording("dangling", 2);
    fs::remove(root / rec::kSessionFile);
    fs::create_symlink(root / "gone.json", root / rec::kSessionFile);
    fs::remove(root / rec::kFramesFile);
    EXPECT_TRUE(rec::IsRecordingFolder(root.string()));
    rec::CRecording r;
    std::string err;
    EXPECT_FALSE(r.Open(root.string(), false, &err));
    EXPECT_TRUE(Contains(err, "session.json")) << err;
    EXPECT_TRUE(Contains(err, "a link to a missing file")) << err;
    fs::remove_all(root);
}
#endif

// frames.jsonl is read line by line: the index keeps a few dozen bytes a frame and each
// frame's record is read again, whole, from its line.
TEST(RecReader, TheIndexFindsEveryFrameItsLine) {
    static_assert(sizeof(rec::FrameEntry) <= 32, "a few dozen bytes per frame");
    const fs::path root = MakeRecording("index", 40);
    // Session calls between the frames are checked and not kept.
    {
        std::ofstream(root / rec::kFramesFile, std::ios::app)
            << rec::CallToJsonLine(rec::CallEvent{"ZOLV_StopCam", 2000.0, {}});
    }
    rec::CRecording r;
    std::string err;
    ASSERT_TRUE(r.Open(root.string(), true, &err)) << err;
    ASSERT_EQ(r.FrameCount(), 40u);
    int64_t dropped = 0;
    for (size_t i = 0; i < r.FrameCount(); ++i) {
        const rec::FrameRecord want = Frame(int64_t(i));
        dropped += want.nDroppedBefore;
        EXPECT_EQ(r.Index()[i].nFrame, want.nFrame);
        EXPECT_EQ(r.Index()[i].fTimeMs, want.fTimeMs);
        EXPECT_EQ(int64_t(r.Index()[i].nDroppedBefore), want.nDroppedBefore);
    }
    EXPECT_EQ(r.DroppedTotal(), dropped);
    ASSERT_EQ(r.CallIndex().size(), 1u);
    EXPECT_EQ(r.CallIndex()[0].nEntry, uint32_t(ECameraEntry::ZOLV_StopCam));
    rec::CallEvent call;
    ASSERT_TRUE(r.ReadCall(0, &call, &err)) << err;
    EXPECT_EQ(call.name, "ZOLV_StopCam");
    EXPECT_EQ(call.fTimeMs, 2000.0);
    for (const size_t i : {size_t{39}, size_t{0}, size_t{17}}) {  // in any order
        rec::FrameRecord fr;
        rec::FrameImages images;
        ASSERT_TRUE(r.ReadFrame(i, &fr, &err)) << err;
        EXPECT_EQ(rec::FrameToJsonLine(fr), rec::FrameToJsonLine(Frame(int64_t(i))));
        ASSERT_TRUE(r.LoadImages(fr, &images, &err)) << err;
        ASSERT_EQ(images.small.data.size(), 8u * 6u * 2u);
        uint16_t first = 0;
        std::memcpy(&first, images.small.data.data(), 2);
        EXPECT_EQ(first, uint16_t(i * 100));
    }
    rec::FrameRecord fr;
    EXPECT_FALSE(r.ReadFrame(40, &fr, &err));
    // The file rewritten under the reader: the frame's line is no longer where it was.
    WriteFile(root / rec::kFramesFile, rec::FrameToJsonLine(Frame(7)));
    EXPECT_FALSE(r.ReadFrame(17, &fr, &err));
    EXPECT_TRUE(Contains(err, "frame 17")) << err;
    fs::remove_all(root);
}

// A player reads only the first lines at once and the rest as it plays: a fault further on is
// found when play reaches it, not before the first frame.
TEST(RecReader, APlayerStartsFromTheFirstLines) {
    const fs::path root = MakeRecording("first", 6);
    { std::ofstream(root / rec::kFramesFile, std::ios::app) << "{\"frame\": oops}\n"; }
    rec::CRecording r;
    std::string err;
    ASSERT_TRUE(r.OpenFirst(root.string(), 2, &err)) << err;
    EXPECT_EQ(r.FrameCount(), 2u);
    EXPECT_FALSE(r.AllRead());
    ASSERT_TRUE(r.ReadMore(6, &err)) << err;
    EXPECT_EQ(r.FrameCount(), 6u);
    EXPECT_FALSE(r.ReadMore(7, &err));
    EXPECT_TRUE(Contains(err, "line 7, after frame 5")) << err;
    // For good: a line after the bad one is not taken as the next frame.
    { std::ofstream(root / rec::kFramesFile, std::ios::app) << rec::FrameToJsonLine(Frame(6)); }
    err.clear();
    EXPECT_FALSE(r.ReadMore(7, &err));
    EXPECT_TRUE(Contains(err, "line 7, after frame 5")) << err;
    EXPECT_TRUE(r.ReadMore(6, &err)) << "the frames before it stay readable";
    EXPECT_EQ(r.FrameCount(), 6u);
    EXPECT_FALSE(r.Open(root.string(), false, &err));
    EXPECT_TRUE(Contains(err, "line 7, after frame 5")) << err;
    fs::remove_all(root);
}

// How frames.jsonl ends or breaks: a last line cut short ends the recording there; a line
// beyond the longest a reader takes is refused without being kept.
TEST(RecReader, HowTheFrameListEnds) {
    constexpr size_t kOverlong = rec::kMaxLineBytes + 10;
    const struct {
        const char* name;
        const char* text;  // what follows the last whole line, then...
        size_t nBlanks;    // ...this many spaces...
        bool bNewline;     // ...and a line end
        bool bOpens;
        size_t nFrames;
        bool bCutShort;
        const char* reason;
    } cases[] = {
        {"whole", "", 0, false, true, 3, false, ""},
        {"cut short", "{\"frame\":3,\"t\":9", 0, false, true, 3, true, ""},
        {"overlong line", "", kOverlong, true, false, 0, false, "line 4: longer than"},
        {"overlong last line", "", kOverlong, false, false, 0, false, "line 4: longer than"},
    };
    for (const auto& c : cases) {
        const fs::path root = MakeRecording("ends", 3);
        {
            std::ofstream(root / rec::kFramesFile, std::ios::app | std::ios::binary)
                << c.text << std::string(c.nBlanks, ' ') << (c.bNewline ? "\n" : "");
        }
        rec::CRecording r;
        std::string err;
        ASSERT_EQ(r.Open(root.string(), true, &err), c.bOpens) << c.name << ": " << err;
        if (c.bOpens) {
            EXPECT_EQ(r.FrameCount(), c.nFrames) << c.name;
            EXPECT_EQ(r.CutShort(), c.bCutShort) << c.name;
        } else {
            EXPECT_TRUE(Contains(err, c.reason)) << c.name << ": " << err;
        }
        fs::remove_all(root);
    }
}

// A PNG chunk: length, type, data, checksum.
std::string Chunk(const char* type, const std::string& data) {
    std::string out;
    const auto put32 = [&out](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) {
            out += char(uint8_t(v >> s));
        }
    };
    put32(uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    return out;
}

std::string Deflated(const std::string& text) {
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                        reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9),
              Z_OK);
    out.resize(size);
    return out;
}

// Side chunks are skipped over, never inflated: a small file holding a hundred compressed
// megabytes of text (before and after the pixels) costs what the plain image costs.
TEST(RecPng, SideChunksAreSkippedNotInflated) {
    const std::string plain = DepthPng(3);
    const std::string megabyte(size_t{1} << 20, 'z');
    const std::string zText = Deflated(megabyte);
    std::string side;
    for (int i = 0; i < 25; ++i) {
        side += Chunk("zTXt", std::string("Comment") + '\0' + '\0' + zText);
        side +=
            Chunk("iTXt", std::string("Comment") + '\0' + '\1' + '\0' + "en" + '\0' + '\0' + zText);
        side += Chunk("iCCP", std::string("profile") + '\0' + '\0' + zText);
        side += Chunk("zzZz", zText);  // an ancillary chunk nobody knows
    }
    side += Chunk("tEXt", std::string("Title") + '\0' + std::string(60000, 't'));
    // After the signature and IHDR (8 + 25 bytes), and again before IEND (its last 12).
    const std::string crafted = plain.substr(0, 33) + side + plain.substr(33, plain.size() - 45) +
                                side + plain.substr(plain.size() - 12);
    ASSERT_LT(crafted.size(), size_t{2} << 20) << "small on disk";

    rec::Image want;
    rec::Image got;
    rec::PngCost plainCost;
    rec::PngCost craftedCost;
    std::string err;
    ASSERT_TRUE(rec::DecodePng(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(),
                               {64, 64}, &want, &err, &plainCost))
        << err;
    ASSERT_TRUE(rec::DecodePng(reinterpret_cast<const uint8_t*>(crafted.data()), crafted.size(),
                               {64, 64}, &got, &err, &craftedCost))
        << err;
    EXPECT_EQ(got.data, want.data);
    EXPECT_GT(plainCost.nAllocatedBytes, 0u);
    // Inflating even one of the texts would take a megabyte.
    EXPECT_LE(craftedCost.nAllocatedBytes, plainCost.nAllocatedBytes + 64 * 1024)
        << "plain " << plainCost.nAllocatedBytes << " bytes";
}

}  // namespace
