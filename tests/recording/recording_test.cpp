// The recording format's readers and writers: PNG round trips that keep every 16-bit sample,
// frame lines that keep every byte of the tracking record, and a table of bad inputs, each
// refused with its reason. The depth folder reader on the real hand sequence.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "recording/DepthFolder.h"
#include "recording/RecFile.h"
#include "recording/RecFormat.h"
#include "recording/RecPng.h"

namespace {

// Makes test pictures for the refusal cases below. It checks the encode with EXPECT rather than
// ASSERT, because an ASSERT needs a function that returns void; if the encode fails, the caller
// still gets whatever is in png.
std::vector<uint8_t> Gray16Png(int w, int h, uint16_t seed) {
    std::vector<uint16_t> samples(size_t(w) * size_t(h));
    for (size_t i = 0; i < samples.size(); ++i) {
        // Only the low 16 bits are kept, so each sample is the one before it plus 31153, wrapped
        // at 65536. Seed 7 gives 7, 31160, 62313, 27930 and so on. The step is odd, so no value
        // repeats within 65536 samples.
        samples[i] = uint16_t(seed + i * 2654435761u);
    }
    std::vector<uint8_t> png;
    std::string err;
    EXPECT_TRUE(rec::EncodePng(reinterpret_cast<const uint8_t*>(samples.data()), w, h,
                               rec::EPixelFormat::Gray16, false, 1, &png, &err))
        << err;
    return png;
}

TEST(RecPng, SixteenBitSamplesComeBackExactly) {
    // PNG stores 16-bit samples high byte first. 1 and 256 are each other's byte swap, and 0x1234
    // would come back as 0x3412, so a swap missed on either side shows up here.
    std::vector<uint16_t> samples = {0, 1, 255, 256, 8000, 65535, 0x1234, 0xFF00};
    std::vector<uint8_t> png;
    std::string err;
    ASSERT_TRUE(rec::EncodePng(reinterpret_cast<const uint8_t*>(samples.data()), 4, 2,
                               rec::EPixelFormat::Gray16, false, 1, &png, &err));
    rec::Image image;
    ASSERT_TRUE(rec::DecodePng(png.data(), png.size(), {16, 16}, &image, &err)) << err;
    ASSERT_EQ(image.format, rec::EPixelFormat::Gray16);
    // The data is held as bytes, two for each sample. This must be an ASSERT: the memcmp below
    // takes its length from the decoded image and would read past samples if that were longer.
    ASSERT_EQ(image.data.size(), samples.size() * 2);
    EXPECT_EQ(std::memcmp(image.data.data(), samples.data(), image.data.size()), 0);
}

TEST(RecPng, BitmapPixelsAreStoredRedFirst) {
    const uint8_t bgr[] = {10, 20, 30, 40, 50, 60};  // two pixels, blue first
    std::vector<uint8_t> png;
    std::string err;
    // The true flag tells the encoder that the input is blue first. The pixel 10, 20, 30 must
    // therefore decode as 30, 20, 10, while the order of the two pixels stays the same.
    ASSERT_TRUE(rec::EncodePng(bgr, 2, 1, rec::EPixelFormat::Rgb8, true, 6, &png, &err));
    rec::Image image;
    ASSERT_TRUE(rec::DecodePng(png.data(), png.size(), {4, 4}, &image, &err)) << err;
    const std::vector<uint8_t> rgb = {30, 20, 10, 60, 50, 40};
    EXPECT_EQ(image.data, rgb);
}

// A PNG whose header claims other dimensions (checksum made good again).
std::vector<uint8_t> WithDimensions(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    // PNG numbers are big-endian, so 100000 (0x000186A0) is written as 00 01 86 A0.
    auto put = [&](size_t at, uint32_t v) {
        png[at] = uint8_t(v >> 24);
        png[at + 1] = uint8_t(v >> 16);
        png[at + 2] = uint8_t(v >> 8);
        png[at + 3] = uint8_t(v);
    };
    // The fixed offsets follow from the PNG layout: 8 signature bytes, then the header chunk's
    // length (4) and type (4), which puts the width at 16, the height at 20 and the chunk's
    // checksum at 29. The input must hold at least these 33 bytes.
    put(16, w);
    put(20, h);
    uint32_t crc = 0xFFFFFFFFu;  // over the chunk's type and data: bytes 12..28
    for (size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k) {
            // One step of the bitwise CRC-32. 0u - (crc & 1u) is all ones when the low bit is set
            // and zero otherwise, so the polynomial is mixed in only for a set bit, without a
            // branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    // PNG stores the inverted CRC. With a matching checksum the changed header is not refused
    // merely for a bad sum, so the dimensions themselves get tested.
    put(29, ~crc);
    return png;
}

TEST(RecPng, BadFilesAreRefusedWithTheirReason) {
    const std::vector<uint8_t> good = Gray16Png(32, 24, 7);
    std::vector<uint8_t> flipped = good;
    // XOR with a nonzero value is sure to change the byte, whatever the encoder put there.
    flipped[good.size() / 2] ^= 0x5A;
    // PNG allows palette images at most 8 bits deep, so the depth has to change along with the
    // colour type. These two edits leave the header's checksum stale; the table passes the bytes
    // through WithDimensions with the unchanged size 32 by 24 just to renew it.
    std::vector<uint8_t> eightBitPalette = good;
    eightBitPalette[24] = 8;  // bit depth
    eightBitPalette[25] = 3;  // palette colour
    // Each reason is only a part of the expected message. The header-only case keeps 33 bytes,
    // which is the signature (8) and the whole header chunk (25), so the file ends cleanly between
    // chunks but has no pixel data.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "empty"},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a PNG"},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)),
         "corrupt PNG"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 33), "corrupt PNG"},
        {"corrupt", flipped, "corrupt PNG"},
        {"absurd dimensions", WithDimensions(good, 100000, 100000), "corrupt PNG"},
        {"wider than allowed", WithDimensions(good, 65, 24), "corrupt PNG"},
        {"palette image", WithDimensions(eightBitPalette, 32, 24), "PNG"},
    };
    for (const auto& c : cases) {
        rec::Image image;
        std::string err;
        // The size limit is 64 by 64, so the 65-wide case is one pixel over. For the empty case
        // data() may be null, with a size of 0.
        EXPECT_FALSE(rec::DecodePng(c.bytes.data(), c.bytes.size(), {64, 64}, &image, &err))
            << c.name;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
        // A refusal must leave no partly decoded pixels behind for a caller to use.
        EXPECT_TRUE(image.data.empty()) << c.name;
    }
}

// The frame shared by the round trip and the bad-line table. That table finds its places by
// searching the written line for these values, such as "frame":12, "width":320 and
// depth/000012.png, so a value changed here must be changed there too.
rec::FrameRecord SampleFrame() {
    rec::FrameRecord fr;
    fr.nFrame = 12;
    fr.fTimeMs = 400.5;
    fr.nDroppedBefore = 2;
    fr.calls = {"ZOLV_GetPeakPos", "ZOLV_GetImage", "ZOLV_GetSmallImageW"};
    fr.bPeak = true;
    fr.nPeakResult = 2;
    for (size_t i = 0; i < fr.peak.size(); ++i) {
        // Gives 1, 8, 15 and so on, so neighbouring bytes differ and a shifted or lost byte is
        // noticed. The first byte, written as 01, is also what the short-record case cuts out.
        fr.peak[i] = uint8_t(i * 7 + 1);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(fr.peak.data() + 36, &nan, 4);  // peak[0].x: kept bit for bit
    fr.image.bCalled = true;
    fr.image.nResult = 1;
    fr.image.nMode = 8;
    fr.image.nOut = 12;
    const int32_t w = 640;
    const int32_t h = 480;
    const uint16_t bits = 16;
    // Offsets 4, 8 and 14 are the width, height and bit count in a BITMAPINFOHEADER.
    std::memcpy(fr.image.header.data() + 4, &w, 4);
    std::memcpy(fr.image.header.data() + 8, &h, 4);
    std::memcpy(fr.image.header.data() + 14, &bits, 2);
    fr.image.png = "images/000012.png";
    fr.small.bCalled = true;
    fr.small.bNull = false;
    fr.small.nWidth = 320;
    fr.small.nHeight = 240;
    fr.small.png = "depth/000012.png";
    fr.bNear = true;
    fr.nNear = 1;
    fr.bObjects = true;
    fr.nObjectsCapacity = 2;
    fr.nObjectsResult = 1;
    fr.rects = {{1, 2, 3, 4}};
    return fr;
}

TEST(RecFormat, AFrameLineKeepsEveryAnswer) {
    const rec::FrameRecord fr = SampleFrame();
    const std::string line = rec::FrameToJsonLine(fr);
    ASSERT_EQ(line.back(), '\n');
    rec::ELineKind kind{};
    rec::FrameRecord back;
    rec::CallEvent call;
    std::string err;
    // FrameToJsonLine ends the line with a newline and ParseLine is given the line without it. The
    // view points into line, which must therefore outlive the call.
    ASSERT_TRUE(rec::ParseLine(std::string_view(line).substr(0, line.size() - 1), &kind, &back,
                               &call, &err))
        << err;
    EXPECT_EQ(kind, rec::ELineKind::Frame);
    EXPECT_EQ(back.nFrame, 12);
    EXPECT_EQ(back.nDroppedBefore, 2);
    EXPECT_EQ(back.calls, fr.calls);
    // This compares raw bytes, not floats. A NaN is not equal to itself, so comparing the decoded
    // values would fail even on a perfect copy.
    EXPECT_EQ(back.peak, fr.peak);
    EXPECT_EQ(back.image.header, fr.image.header);
    EXPECT_EQ(back.image.png, fr.image.png);
    EXPECT_EQ(back.small.png, fr.small.png);
    EXPECT_EQ(back.rects, fr.rects);
    EXPECT_EQ(back.nNear, 1);
}

TEST(RecFormat, BadLinesAreRefusedWithTheirReason) {
    const std::string good = rec::FrameToJsonLine(SampleFrame());
    // Damages one place in a good line, the first match only, and drops the final newline. The
    // check that the text was found matters: otherwise a change in the written format would leave
    // the line intact, and the case would no longer test its fault.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good.substr(0, good.size() - 1);
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        std::string line;
        const char* reason;
    } cases[] = {
        {"not JSON", "{\"frame\": 1, ", "not valid JSON"},
        {"not an object", "[1, 2, 3]", "not an object"},
        {"no frame number", replaced("\"frame\":12", "\"frome\":12"), "\"frame\""},
        {"negative frame", replaced("\"frame\":12", "\"frame\":-3"), "outside"},
        {"file outside the folder", replaced("depth/000012.png", "../../etc/passwd"),
         "inside the recording"},
        {"absolute file", replaced("depth/000012.png", "/etc/passwd"), "inside the recording"},
        {"absurd small image", replaced("\"width\":320", "\"width\":100000"), "beyond"},
        {"short record", replaced("\"record\":\"01", "\"record\":\""), "bytes"},
        {"unknown entry", replaced("ZOLV_GetImage\"", "ZOLV_FormatDisk\""), "entry"},
        {"number as text", replaced("\"near\":1", "\"near\":\"1\""), "whole number"},
        {"too many boxes",
         replaced(
             "\"rects\":[[1,2,3,4]]", "\"rects\":[" +
                                          [] {
                                              // Joins 100 boxes with commas, none before the
                                              // first. One side of the + has to be a std::string,
                                              // as two plain literals cannot be added.
                                              std::string r;
                                              for (int i = 0; i < 100; ++i) {
                                                  r += (i ? "," : "") + std::string("[0,0,0,0]");
                                              }
                                              return r;
                                          }() +
                                          "]"),
         "at most"},
    };
    // The outputs are new for each case, so nothing carries over from the one before. EXPECT lets
    // the remaining cases run after a failure.
    for (const auto& c : cases) {
        rec::ELineKind kind{};
        rec::FrameRecord fr;
        rec::CallEvent call;
        std::string err;
        EXPECT_FALSE(rec::ParseLine(c.line, &kind, &fr, &call, &err)) << c.name;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
    }
}

TEST(RecFormat, ASessionOfAFutureVersionIsRefused) {
    rec::SessionRecord s;
    // Counting from kFormatVersion keeps this one version ahead whenever the format moves on.
    s.nVersion = rec::kFormatVersion + 1;
    rec::SessionRecord back;
    std::string err;
    EXPECT_FALSE(rec::ParseSession(rec::SessionToJson(s), &back, &err));
    EXPECT_NE(err.find("newer"), std::string::npos) << err;

    // The current version must still parse, which shows that the reader does not simply refuse
    // every session. The same back object that went through the refused parse is filled here.
    s.nVersion = rec::kFormatVersion;
    s.zdTables[0] = rec::ZdAnswer{0, std::vector<int32_t>(rec::kZdEntries, 7)};
    s.calls["ZOLV_GetPType"] = rec::CallAnswer{{0}, 1, {}};
    ASSERT_TRUE(rec::ParseSession(rec::SessionToJson(s), &back, &err)) << err;
    EXPECT_EQ(back.zdTables[0].entries, s.zdTables[0].entries);
    EXPECT_EQ(back.calls["ZOLV_GetPType"].nResult, 1);
}

TEST(RecFormat, ASessionNamesItsBadPart) {
    rec::SessionRecord s;
    // The result 256 is chosen to differ from the call's result 1. The replacements below change
    // the first match only, so "result": 1 must not also match the start of the table's result, as
    // a value such as 100 would.
    s.zdTables[1] = rec::ZdAnswer{256, std::vector<int32_t>(rec::kZdEntries, 7)};
    s.calls["ZOLV_GetPType"] = rec::CallAnswer{{0}, 1, {}};
    const std::string good = rec::SessionToJson(s);
    // Session text has a space after each colon, unlike the frame lines, and the search strings
    // must match that.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // The reasons include the place of the fault, such as the call's name or the table's number,
    // so a message that only says something is wrong does not pass. The value 256.5 is valid JSON
    // but not a whole number.
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"a call's answer", replaced("\"result\": 1", "\"result\": \"one\""),
         "its call ZOLV_GetPType \"result\" is not a whole number"},
        {"an unknown call", replaced("ZOLV_GetPType", "ZOLV_FormatDisk"), "names no entry"},
        {"a table's entries", replaced("\"result\": 256", "\"result\": 256.5"),
         "its depth table 1 \"result\""},
        {"a third table", replaced("\"1\": {", "\"2\": {"), "other than \"0\" and \"1\""},
        {"no frame count", replaced("\"frames\"", "\"frams\""), "has no \"frames\""},
    };
    for (const auto& c : cases) {
        rec::SessionRecord back;
        std::string err;
        EXPECT_FALSE(rec::ParseSession(c.text, &back, &err)) << c.name;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
    }
}

// Every kind of image a frame may have: its answer goes into the line under its field and
// comes back, its file named in its own subfolder.
TEST(RecLayout, EveryImageKindKeepsItsAnswer) {
    rec::FrameRecord fr;
    BITMAPINFOHEADER header{};
    header.biWidth = 64;
    header.biHeight = 48;
    header.biBitCount = 24;
    // Driven by the layout table, so a kind added there is tested without a change here. Each
    // entry points to a member of the frame record: pBuffer for an answer with a bitmap header, or
    // else pSmall for one with plain width and height fields.
    for (const rec::ImageLayout& k : rec::kImageLayouts) {
        fr.calls.emplace_back(k.entry);
        if (k.pBuffer != nullptr) {
            rec::BufferAnswer& b = fr.*k.pBuffer;
            b.bCalled = true;
            std::memcpy(b.header.data(), &header, sizeof header);
        } else {
            rec::SmallAnswer& small = fr.*k.pSmall;
            small.bCalled = true;
            small.bNull = false;
            small.nWidth = 32;
            small.nHeight = 24;
        }
        // ImageFile returns a reference, so the name is stored in the field belonging to this
        // kind. Frame 7 becomes 000007.png under the kind's subfolder.
        rec::ImageFile(fr, k.eKind) = rec::FrameFileName(k.subfolder, 7);
    }
    const std::string line = rec::FrameToJsonLine(fr);
    rec::ELineKind kind{};
    rec::FrameRecord back;
    rec::CallEvent call;
    std::string err;
    ASSERT_TRUE(rec::ParseLine(std::string_view(line).substr(0, line.size() - 1), &kind, &back,
                               &call, &err))
        << err;
    for (const rec::ImageLayout& k : rec::kImageLayouts) {
        EXPECT_NE(line.find(std::string("\"") + k.field + "\":{"), std::string::npos) << k.field;
        EXPECT_EQ(rec::ImageFile(back, k.eKind), std::string(k.subfolder) + "/000007.png");
        const rec::DescribedImage d = rec::Describe(back, k.eKind);
        EXPECT_TRUE(d.bImage) << k.field;
        // The two sorts use different sizes, 64 by 48 and 32 by 24, so a size taken from the wrong
        // source is noticed. A buffer's format follows from its 24 bits; a small image carries no
        // bit count, so its format comes from the layout table.
        EXPECT_EQ(d.nWidth, k.pBuffer != nullptr ? 64 : 32) << k.field;
        EXPECT_EQ(d.eFormat, k.pBuffer != nullptr ? rec::EPixelFormat::Rgb8 : k.eSmallFormat);
    }
    EXPECT_EQ(back.calls, fr.calls);
}

// The tracking record and the buffer's header are read where the camera's own layouts put
// their fields.
TEST(RecRecords, TheRecordsAreReadThroughTheCamerasLayouts) {
    // Box and area start from different numbers and each index adds one: box[1] is {11, 21, 31,
    // 41} and area[1] is {51, 61, 71, 81}. Fields read from each other's place would therefore
    // fail. The floats are whole or half numbers, which are held exactly, so they can be compared
    // with EXPECT_EQ.
    PeakInfo info{};
    for (int i = 0; i < 2; ++i) {
        info.box[i] = RECT{10 + i, 20 + i, 30 + i, 40 + i};
        info.area[i] = RECT{50 + i, 60 + i, 70 + i, 80 + i};
        info.peak[i] = Point3f{1.5f + i, 2.5f + i, 600.0f + i};
        info.center[i] = Point3f{3.5f + i, 4.5f + i, 700.0f + i};
        info.valid[i] = 1 + i;
    }
    rec::PeakBytes bytes{};
    std::memcpy(bytes.data(), &info, sizeof info);
    const rec::PeakFields p = rec::DecodePeak(bytes);
    for (int i = 0; i < 2; ++i) {
        // The parentheses around the expected array keep the macro from splitting it at its
        // commas.
        EXPECT_EQ(p.box[i], (std::array<int32_t, 4>{10 + i, 20 + i, 30 + i, 40 + i})) << i;
        EXPECT_EQ(p.area[i], (std::array<int32_t, 4>{50 + i, 60 + i, 70 + i, 80 + i})) << i;
        EXPECT_EQ(p.peak[i], (std::array<float, 3>{1.5f + i, 2.5f + i, 600.0f + i})) << i;
        EXPECT_EQ(p.center[i], (std::array<float, 3>{3.5f + i, 4.5f + i, 700.0f + i})) << i;
        EXPECT_EQ(p.valid[i], 1 + i);
    }

    // The bit count alone picks the format, and 12 bits matches none. A zero width or a negative
    // height, which marks a top-down bitmap, is refused too. In the last row, 1280 x 721 x 3 is
    // 2768640 bytes, 3840 more than 720 rows take.
    const struct {
        int32_t width;
        int32_t height;
        uint16_t bits;
        bool bImage;
        rec::EPixelFormat format;
    } headers[] = {
        {640, 480, 16, true, rec::EPixelFormat::Gray16},
        {320, 240, 8, true, rec::EPixelFormat::Gray8},
        {1280, 720, 24, true, rec::EPixelFormat::Rgb8},
        {640, 480, 32, true, rec::EPixelFormat::Rgba8},
        {640, 480, 12, false, {}},
        {0, 480, 8, false, {}},
        {640, -480, 8, false, {}},
        {1280, 721, 24, false, {}},  // one row more than the pixel area holds
    };
    for (const auto& c : headers) {
        BITMAPINFOHEADER h{};
        h.biWidth = c.width;
        h.biHeight = c.height;
        h.biBitCount = c.bits;
        rec::Bytes40 raw{};
        std::memcpy(raw.data(), &h, sizeof h);
        int w = 0;
        int ht = 0;
        rec::EPixelFormat format{};
        EXPECT_EQ(rec::HeaderPixels(raw, &w, &ht, &format), c.bImage) << c.width << " " << c.bits;
        // The outputs are compared only after a success; this test asks nothing of them after a
        // refusal.
        if (c.bImage) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(ht, c.height);
            EXPECT_EQ(format, c.format);
        }
    }
}

TEST(DepthFolder, TheHandSequencePlaysInTheOrderOfItsNumbers) {
    rec::CDepthFolder folder;
    std::string err;
    ASSERT_TRUE(folder.Open(ZOLV_HAND_SEQUENCE_DIR, true, &err)) << err;
    // This has to stop the test on a mismatch, because the loop below indexes a list of 12 names
    // with i + 1.
    ASSERT_EQ(folder.Count(), 11u);
    EXPECT_EQ(folder.Width(), 640);
    EXPECT_EQ(folder.Height(), 480);
    // Sorted as text, 100.png would come before 20.png; sorted by number it comes after 80.png.
    const char* order[] = {"0.png",   "20.png",  "40.png",  "60.png",  "80.png",  "100.png",
                           "120.png", "140.png", "160.png", "180.png", "200.png", "220.png"};
    for (size_t i = 0; i < folder.Count(); ++i) {
        const std::string& f = folder.File(i);
        // Steps over the missing name: i = 5 gives 100.png, i = 6 gives 140.png and i = 10 gives
        // 220.png.
        const std::string want = order[i < 6 ? i : i + 1];  // there is no 120.png
        // The folder's own separator: / here, \ on Windows.
        EXPECT_EQ(f.substr(f.find_last_of("/\\") + 1), want) << i;
    }
    // Units of 0.125 mm: the person stands 0.56 to 0.87 m away.
    std::vector<uint16_t> mm(320 * 240);
    // Scales the 640 by 480 picture down to half size and its samples to millimetres, so a stored
    // 4480 becomes 560. The reader writes through a bare pointer, so mm must already hold 320 x
    // 240 values.
    ASSERT_TRUE(folder.LoadScaled(0, 0.125, 320, 240, mm.data(), &err)) << err;
    // Larger than any 16-bit sample, so if every pixel is zero it stays as it is and the upper
    // bound below fails.
    int nearest = 1 << 30;
    for (const uint16_t v : mm) {
        // Zero means no depth was measured there; counting it would make the nearest distance 0.
        if (v != 0) {
            nearest = std::min(nearest, int(v));
        }
    }
    EXPECT_GE(nearest, 500);
    EXPECT_LE(nearest, 900);
}

}  // namespace

#if !defined(_WIN32)
// A folder that cannot be made says the system's reason for the making, not that it is missing
// afterwards: a place where folders may not be made (as root, permissions do not stop it).
TEST(RecFile, AFolderThatCannotBeMadeSaysWhy) {
    const std::string place = "/sys/zolv_recfile_test";
    // Tries the same making directly first, so the expected reason comes from the running system
    // and not from a fixed text.
    if (::mkdir(place.c_str(), 0700) == 0) {
        ::rmdir(place.c_str());
        GTEST_SKIP() << "folders can be made in /sys here";
    }
    const std::string reason = std::strerror(errno);
    // Without /sys the true reason would itself be "No such file", the very text that the last
    // check forbids.
    if (errno == ENOENT) {
        GTEST_SKIP() << "no /sys here";
    }
    std::string err;
    // Two levels are missing here. The first one fails for the real reason; going on to the second
    // would only report a missing parent.
    EXPECT_FALSE(rec::MakeFolders(place + "/rec", &err));
    EXPECT_NE(err.find(reason), std::string::npos) << err << " (expected: " << reason << ")";
    EXPECT_EQ(err.find("No such file"), std::string::npos) << err;
}
#endif

// A recording's subfolder is made inside the recording only: when the recording's folder has
// gone (deleted while recording), making a subfolder fails instead of making the folder again.
TEST(RecFile, ASubfolderIsMadeOnlyInAFolderThatStillExists) {
    // The clock count in the name keeps separate runs from sharing a folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("zolv_recfile_" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::remove_all(root);
    std::string err;
    // MakeFolders creates the missing parents as well: neither root nor rec exists yet.
    ASSERT_TRUE(rec::MakeFolders((root / "rec").string(), &err)) << err;
    EXPECT_TRUE(rec::MakeFolder((root / "rec" / "images").string(), &err)) << err;
    // A folder that is already there counts as success, so callers may repeat the call.
    EXPECT_TRUE(rec::MakeFolder((root / "rec" / "images").string(), &err)) << "already there";
    std::filesystem::remove_all(root / "rec");
    EXPECT_FALSE(rec::MakeFolder((root / "rec" / "depth").string(), &err));
    EXPECT_NE(err.find("cannot create the folder"), std::string::npos) << err;
    // The error alone is not enough: the deleted folder must not have come back as a side effect.
    EXPECT_FALSE(std::filesystem::exists(root / "rec"));
    std::filesystem::remove_all(root);
}
