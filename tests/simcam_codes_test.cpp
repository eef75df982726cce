// Depth codes and tables of the source image, and the settings parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "camera/Records.h"
#include "simcam/DepthCodes.h"
#include "simcam/SimSettings.h"

using namespace simcam;

// Codes 0 and 1 both decode to 0 mm, so real depths use codes 2 to 255. The table is filled with
// -7 first, so entries that FillDepthTable leaves alone can be told from those it sets.
TEST(SimDepthCodes, QvgaTableIsMonotonicAndMatchesTheCodes) {
    std::vector<int32_t> table(kZdTableSize, -7);
    ASSERT_EQ(FillDepthTable(table.data(), true), 256);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 0);
    EXPECT_EQ(table[2], kCodeNearMm);
    EXPECT_EQ(table[255], kCodeFarMm);
    // Strict growth lets the search below compare a code with its two neighbours only: if neither
    // is nearer, no other entry is.
    for (int c = 3; c < 256; ++c) {
        ASSERT_GT(table[c], table[c - 1]) << c;
    }
    EXPECT_EQ(table[256], -7);  // 256 entries, not one more
    EXPECT_EQ(table[2047], -7);
    // Every depth gets the code whose table entry is nearest to it.
    for (int d = kCodeNearMm; d <= kCodeFarMm; ++d) {
        const int c = QvgaCodeOf(d);
        ASSERT_GE(c, 2);
        const int err = std::abs(table[c] - d);
        // Entry 1 holds no depth and entry 256 is unset, so the end codes are compared on one side
        // only. The + 1 allows for a millimetre of rounding.
        if (c > 2) {
            ASSERT_LE(err, std::abs(table[c - 1] - d) + 1) << d;
        }
        if (c < 255) {
            ASSERT_LE(err, std::abs(table[c + 1] - d) + 1) << d;
        }
    }
    // The two ends differ: a depth beyond kCodeFarMm becomes 0, the same as no measurement, while
    // a positive one that is too near, such as 50, is raised to code 2.
    EXPECT_EQ(QvgaCodeOf(0), 0);
    EXPECT_EQ(QvgaCodeOf(-5), 0);
    EXPECT_EQ(QvgaCodeOf(kCodeFarMm + 1), 0);
    EXPECT_EQ(QvgaCodeOf(65535), 0);
    EXPECT_EQ(QvgaCodeOf(50), 2);  // nearer than the table reaches: the nearest code
}

TEST(SimDepthCodes, VgaTableDecodesEverySixteenBitSample) {
    std::vector<int32_t> table(kZdTableSize, -7);
    ASSERT_EQ(FillDepthTable(table.data(), false), 0);
    // An entry covers 64 mm and holds about the middle: 1000 >> 6 is 15, which covers 960 to 1023,
    // so the entry must be 991 or 992 to be within 32 of both ends. Depths below 64 are skipped
    // because they share entry 0, which reads as 0.
    for (int d = 64; d <= 65535; ++d) {
        ASSERT_LE(std::abs(table[d >> 6] - d), 32) << d;
    }
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1024], -7);
}

TEST(SimDepthCodes, SourceImagesKeepToTheirSize) {
    std::vector<uint16_t> small(kSmallPixels);
    for (int p = 0; p < kSmallPixels; ++p) {
        // 37 and 9000 share no factor, so the first 9000 pixels take every value from 0 to 8999
        // once, and the QVGA loop below tests QvgaCodeOf on all of them.
        small[p] = static_cast<uint16_t>((p * 37) % 9000);  // includes 0 and >= 8000
    }
    // 0xCD is a sentinel: the byte right after the last pixel must still hold it once an image is
    // written.
    std::vector<uint8_t> buf(sizeof(FrameBuffer), 0xCD);

    ASSERT_EQ(WriteSourceImage(small.data(), false, buf.data()), 640 * 480 * 2);
    BITMAPINFOHEADER h;
    std::memcpy(&h, buf.data(), sizeof(h));
    EXPECT_EQ(h.biWidth, 640);
    EXPECT_EQ(h.biHeight, 480);
    EXPECT_EQ(h.biBitCount, 16);
    EXPECT_EQ(h.biSizeImage, 640u * 480u * 2u);
    EXPECT_EQ(buf[40 + 640 * 480 * 2], 0xCD);
    // Row 479, column 639 comes from small pixel (319, 239), low byte first.
    const int last = 40 + 2 * (479 * 640 + 639);
    EXPECT_EQ(buf[last] | (buf[last + 1] << 8), small[239 * 320 + 319]);
    // Column 5 and row 3 halve to 2 and 1. The byte offset is 40 + 2 * 1925 = 3890, and small[322]
    // is 11914 % 9000 = 2914, or 0x0B62, so 0x62 comes first and 0x0B next.
    const int p = 40 + 2 * (3 * 640 + 5);  // small pixel (2, 1)
    EXPECT_EQ(buf[p] | (buf[p + 1] << 8), small[1 * 320 + 2]);
    // Every sample: each small pixel fills a 2 x 2 block.
    int nWrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int q = 40 + 2 * (y * 640 + x);
            nWrong += (buf[q] | (buf[q + 1] << 8)) != small[(y / 2) * 320 + x / 2] ? 1 : 0;
        }
    }
    EXPECT_EQ(nWrong, 0);

    // Refilled because the larger image has overwritten byte 40 + 76800, where the sentinel is
    // checked next.
    std::fill(buf.begin(), buf.end(), 0xCD);
    ASSERT_EQ(WriteSourceImage(small.data(), true, buf.data()), 320 * 240);
    std::memcpy(&h, buf.data(), sizeof(h));
    EXPECT_EQ(h.biWidth, 320);
    EXPECT_EQ(h.biHeight, 240);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(buf[40 + 320 * 240], 0xCD);
    for (int q = 0; q < kSmallPixels; ++q) {
        ASSERT_EQ(buf[40 + q], QvgaCodeOf(small[q])) << q;
    }
}

TEST(SimSettingsParse, AcceptsOnlyWholeNumbersInRange) {
    struct Case {
        const char* text;
        bool bOk;
        int64_t value;
    };
    const Case cases[] = {
        {"30", true, 30},
        {"0", true, 0},
        {"120", true, 120},
        {"121", false, 0},
        {"-1", false, 0},
        {"", false, 0},
        {" 30", false, 0},
        {"30 ", false, 0},
        {"+30", false, 0},
        {"3O", false, 0},
        {"0x1e", false, 0},
        {"-", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        // -99 lies outside the range, so finding it unchanged shows that a rejected text leaves
        // the output alone.
        int64_t v = -99;
        EXPECT_EQ(ParseSettingInt(c.text, 0, 120, &v), c.bOk) << c.text;
        EXPECT_EQ(v, c.bOk ? c.value : -99) << c.text;
    }
    int64_t v = 0;
    EXPECT_FALSE(ParseSettingInt(nullptr, 0, 1, &v));
    // The upper limit is inclusive, and 2^32 - 1 would not fit a signed 32-bit output.
    EXPECT_TRUE(ParseSettingInt("4294967295", 0, 4294967295LL, &v));
    EXPECT_EQ(v, 4294967295LL);
}

namespace {

// Replaces the process environment for a reader. Both callbacks capture this, so the object must
// stay in place and outlive the readers it hands out. Variables are looked up at each call, so a
// test can change vars between reads.
struct FakeEnvironment {
    std::map<std::string, std::string> vars;
    std::vector<std::string> warnings;

    CSettingsReader Reader() {
        return CSettingsReader(
            [this](const char* name) -> const char* {
                auto it = vars.find(name);
                return it == vars.end() ? nullptr : it->second.c_str();
            },
            [this](const std::string& line) { warnings.push_back(line); });
    }
};

}  // namespace

TEST(SimSettingsRead, UnsetVariablesGiveTheDefaults) {
    FakeEnvironment env;
    CSettingsReader reader = env.Reader();
    const SimSettings s = reader.ReadAll();
    EXPECT_EQ(s.nConnected, 1);
    EXPECT_EQ(s.nInitResult, 1);
    EXPECT_EQ(s.nPType, 1);
    EXPECT_EQ(s.nFps, 30);
    EXPECT_EQ(s.eScene, ESceneKind::Hand);
    EXPECT_EQ(s.nSeed, 1u);
    EXPECT_EQ(s.nUnplugAfter, -1);
    EXPECT_TRUE(env.warnings.empty());
}

TEST(SimSettingsRead, EveryVariableSetsItsValue) {
    FakeEnvironment env;
    env.vars = {{"ZOLVCAM_CONNECTED", "0"},     {"ZOLVCAM_INIT_RESULT", "0"},
                {"ZOLVCAM_PTYPE", "255"},       {"ZOLVCAM_FPS", "120"},
                {"ZOLVCAM_SCENE", "two-hands"}, {"ZOLVCAM_SEED", "4000000000"},
                {"ZOLVCAM_UNPLUG_AFTER", "0"}};
    CSettingsReader reader = env.Reader();
    const SimSettings s = reader.ReadAll();
    EXPECT_EQ(s.nConnected, 0);
    EXPECT_EQ(s.nInitResult, 0);
    EXPECT_EQ(s.nPType, 255);
    EXPECT_EQ(s.nFps, 120);
    EXPECT_EQ(s.eScene, ESceneKind::TwoHands);
    EXPECT_EQ(s.nSeed, 4000000000u);
    EXPECT_EQ(s.nUnplugAfter, 0);
    env.vars["ZOLVCAM_SCENE"] = "empty";
    EXPECT_EQ(reader.ReadAll().eScene, ESceneKind::Empty);
    EXPECT_TRUE(env.warnings.empty());
}

TEST(SimSettingsRead, BadValuesFallBackAndAreReportedOncePerValue) {
    FakeEnvironment env;
    env.vars = {{"ZOLVCAM_CONNECTED", "2"},       {"ZOLVCAM_FPS", "0"},
                {"ZOLVCAM_SCENE", "Hand"},        {"ZOLVCAM_SEED", "-1"},
                {"ZOLVCAM_UNPLUG_AFTER", "soon"}, {"ZOLVCAM_PTYPE", "256"}};
    CSettingsReader reader = env.Reader();
    SimSettings s = reader.ReadAll();
    EXPECT_EQ(s.nConnected, 1);
    EXPECT_EQ(s.nFps, 30);
    // Hand is also the default, so this holds either way; the warning checked below is what shows
    // that the capitalised name was refused.
    EXPECT_EQ(s.eScene, ESceneKind::Hand);
    EXPECT_EQ(s.nSeed, 1u);
    EXPECT_EQ(s.nUnplugAfter, -1);
    EXPECT_EQ(s.nPType, 1);
    ASSERT_EQ(env.warnings.size(), 6u);
    for (const char* text :
         {"ZOLVCAM_CONNECTED=\"2\"", "ZOLVCAM_FPS=\"0\"", "ZOLVCAM_SCENE=\"Hand\"",
          "ZOLVCAM_SEED=\"-1\"", "ZOLVCAM_UNPLUG_AFTER=\"soon\"", "ZOLVCAM_PTYPE=\"256\""}) {
        EXPECT_EQ(
            std::count_if(env.warnings.begin(), env.warnings.end(),
                          [&](const std::string& w) { return w.find(text) != std::string::npos; }),
            1)
            << text;
    }

    // The reader remembers across calls what it has reported, and ReadConnected uses the same
    // memory as ReadAll.
    reader.ReadAll();
    reader.ReadConnected();
    EXPECT_EQ(env.warnings.size(), 6u);  // the same bad values again: no more lines

    env.vars["ZOLVCAM_FPS"] = "fast";
    s = reader.ReadAll();
    EXPECT_EQ(s.nFps, 30);
    ASSERT_EQ(env.warnings.size(), 7u);  // a different bad value is news
    EXPECT_NE(env.warnings[6].find("ZOLVCAM_FPS=\"fast\""), std::string::npos);
}

TEST(SimSettingsRead, BadValuesAreQuotedSafelyAndCutShort) {
    struct Case {
        std::string value;
        std::string quoted;
    };
    const Case cases[] = {
        {"soon", "\"soon\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nnext\r\t", "\"line\\nnext\\r\\t\""},
        {"\x1b[31mred\x1b[0m", "\"\\x1b[31mred\\x1b[0m\""},
        {std::string("nul\0x", 5), "\"nul\\x00x\""},
        {"\x7f\x9b\xc3\xa9", "\"\\x7f\\x9b\\xc3\\xa9\""},
        {std::string(kQuotedValueMax, 'z'), "\"" + std::string(kQuotedValueMax, 'z') + "\""},
        {std::string(131072, 'y'),
         "\"" + std::string(kQuotedValueMax, 'y') + "\"... (131072 bytes)"},
    };
    // Control characters without a short escape, and bytes from 0x7f up, come out as two hex
    // digits, so UTF-8 text is escaped byte by byte. A value of exactly kQuotedValueMax bytes is
    // kept whole; a longer run of plain letters is cut there, and its full length follows outside
    // the closing quote.
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteSettingValue(c.value), c.quoted) << c.quoted;
    }

    // In the warning line: nothing of a hostile value reaches the terminal raw.
    FakeEnvironment env;
    // 12 bytes come before the 200000 letters, hence the 200012 reported below.
    env.vars = {{"ZOLVCAM_SCENE", "x\n\x1b]0;owned\x07" + std::string(200000, 'A')}};
    CSettingsReader reader = env.Reader();
    reader.ReadAll();
    ASSERT_EQ(env.warnings.size(), 1u);
    const std::string& line = env.warnings[0];
    EXPECT_LT(line.size(), 200u);
    EXPECT_EQ(line.find_first_of(std::string("\n\r\x1b\x07", 4)), std::string::npos) << line;
    EXPECT_NE(line.find("ZOLVCAM_SCENE=\"x\\n\\x1b]0;owned\\x07AAAA"), std::string::npos) << line;
    EXPECT_NE(line.find("(200012 bytes)"), std::string::npos) << line;
}
