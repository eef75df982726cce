/*
 * Checks the table that turns a depth into a colour, and the HSV conversion declared with it. The
 * table is read once during static initialisation, then compared with worked entries, with hue
 * bands that run from red through yellow, green and cyan to blue, and with a second table built
 * over filler bytes. The conversion is tested on its own: hue in degrees, saturation and value
 * clamped to 0..1, and channels from 0 to 255 that keep their fractions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "pipeline/DepthPalette.h"

namespace {

// Read while this file's own statics are initialised, before main: whichever order the files'
// initialisers run in, the table must already be complete.
struct CEarlyReader {
    // Copies, not references: they keep what the table held at that moment, so a table filled in
    // later cannot hide an early gap. Both entries have channels of 255, which a table still full
    // of zeros would fail.
    PaletteEntry seen1500;
    PaletteEntry seen16383;
    CEarlyReader() : seen1500(DepthPalette[1500]), seen16383(DepthPalette[16383]) {}
};
const CEarlyReader g_earlyReader;

TEST(DepthPaletteTest, CompleteForReadersDuringStaticInitialisation) {
    EXPECT_EQ(g_earlyReader.seen1500.blue, 255);
    EXPECT_EQ(g_earlyReader.seen1500.green, 255);
    EXPECT_EQ(g_earlyReader.seen1500.red, 0);
    EXPECT_EQ(g_earlyReader.seen16383.red, 0xFF);
}

// The order in braces is blue, green, red, so {0, 0, 255} is full red and {255, 255, 0} is cyan.
// Reading them as RGB would swap red and blue.
struct Bgr {
    int blue;
    int green;
    int red;
};

Bgr EntryAt(int d) {
    const PaletteEntry& e = DepthPalette[d];
    return Bgr{e.blue, e.green, e.red};
}

struct WorkedEntry {
    int depth;
    Bgr expected;
};

class WorkedEntryTest : public testing::TestWithParam<WorkedEntry> {};

TEST_P(WorkedEntryTest, EntryHasItsColour) {
    const WorkedEntry& w = GetParam();
    const Bgr got = EntryAt(w.depth);
    EXPECT_EQ(got.blue, w.expected.blue) << "depth " << w.depth;
    EXPECT_EQ(got.green, w.expected.green) << "depth " << w.depth;
    EXPECT_EQ(got.red, w.expected.red) << "depth " << w.depth;
}

INSTANTIATE_TEST_SUITE_P(
    DepthPalette, WorkedEntryTest,
    testing::Values(WorkedEntry{0, {0x80, 0x80, 0x80}},  // no depth: grey
                    WorkedEntry{1, {0, 0, 255}}, WorkedEntry{750, {0, 164, 255}},
                    WorkedEntry{1499, {195, 255, 0}},  // steep just below
                    WorkedEntry{1500, {255, 255, 0}}, WorkedEntry{1501, {255, 253, 0}},
                    WorkedEntry{2000, {255, 205, 0}}, WorkedEntry{8000, {255, 50, 0}},
                    WorkedEntry{16382, {255, 0, 67}},
                    WorkedEntry{16383, {0xFF, 0xFF, 0xFF}}));  // white

enum Channel { kBlue, kGreen, kRed };

int ChannelOf(const Bgr& c, Channel ch) {
    return ch == kBlue ? c.blue : ch == kGreen ? c.green : c.red;
}

// One hue band: one channel pinned at 255, one at 0, the third moving monotonically between
// two known end values.
struct Band {
    // Both ends are included, so the next band starts at last + 1.
    int first;
    int last;
    Channel full;
    Channel empty;
    Channel moving;
    int from;
    int to;
};

class BandTest : public testing::TestWithParam<Band> {};

// Equal neighbours have to be allowed: the widest band spreads the 254 green values from 253 to 0
// over 9684 depths. The checks at the two ends matter as much as the loop, since a channel that
// never moved would pass the loop and fail one of them.
TEST_P(BandTest, OneChannelFullOneEmptyThirdMonotonic) {
    const Band& band = GetParam();
    int previous = ChannelOf(EntryAt(band.first), band.moving);
    EXPECT_EQ(previous, band.from);
    for (int d = band.first; d <= band.last; ++d) {
        const Bgr c = EntryAt(d);
        ASSERT_EQ(ChannelOf(c, band.full), 255) << "depth " << d;
        ASSERT_EQ(ChannelOf(c, band.empty), 0) << "depth " << d;
        const int now = ChannelOf(c, band.moving);
        if (band.to > band.from) {
            ASSERT_GE(now, previous) << "depth " << d;
        } else {
            ASSERT_LE(now, previous) << "depth " << d;
        }
        previous = now;
    }
    EXPECT_EQ(previous, band.to);
}

// Together the bands cover every entry from 1 to 16382; none reaches the band above t = 5
// (red full, green empty, blue falling).
INSTANTIATE_TEST_SUITE_P(DepthPalette, BandTest,
                         testing::Values(Band{1, 1029, kRed, kBlue, kGreen, 0, 254},
                                         Band{1030, 1435, kGreen, kBlue, kRed, 254, 0},
                                         Band{1436, 1500, kGreen, kRed, kBlue, 1, 255},
                                         Band{1501, 11184, kBlue, kRed, kGreen, 253, 0},
                                         Band{11185, 16382, kBlue, kGreen, kRed, 0, 67}));

TEST(DepthPaletteTest, FourthByteIsAlwaysZero) {
    for (int d = 0; d < kDepthPaletteSize; ++d) {
        ASSERT_EQ(DepthPalette[d].zero, 0) << "depth " << d;
    }
}

TEST(DepthPaletteTest, BuildOverwritesEveryEntryAndMatchesTheGlobalTable) {
    auto fresh = std::make_unique<std::array<PaletteEntry, kDepthPaletteSize>>();
    // The filler differs from a finished entry at least in the fourth byte, which has to be 0, so
    // an entry the build skips shows up in the byte comparison below.
    std::memset(fresh->data(), 0x5C, sizeof(PaletteEntry) * kDepthPaletteSize);
    BuildDepthPalette(*fresh);
    EXPECT_EQ(
        std::memcmp(fresh->data(), DepthPalette.data(), sizeof(PaletteEntry) * kDepthPaletteSize),
        0);
}

struct Rgb {
    double r;
    double g;
    double b;
};

Rgb Hsv(double h, double s, double v) {
    // Valid channels are 0 to 255, so a -1 that is still there marks a channel the conversion did
    // not write.
    Rgb c{-1.0, -1.0, -1.0};
    HsvToRgb(h, s, v, &c.r, &c.g, &c.b);
    return c;
}

void ExpectSame(const Rgb& got, const Rgb& want, const char* what) {
    EXPECT_DOUBLE_EQ(got.r, want.r) << what;
    EXPECT_DOUBLE_EQ(got.g, want.g) << what;
    EXPECT_DOUBLE_EQ(got.b, want.b) << what;
}

struct HsvCase {
    double h;
    double s;
    double v;
    Rgb expected;
};

class HsvToRgbTest : public testing::TestWithParam<HsvCase> {};

// For h 30, s 0.5, v 1 the largest channel is 255, the smallest is 255 * (1 - 0.5) = 127.5, and
// green, halfway between them, is 191.25. Such fractions must survive, so rounding inside the
// conversion would break these cases.
TEST_P(HsvToRgbTest, GivesUnroundedChannels) {
    const HsvCase& c = GetParam();
    const Rgb got = Hsv(c.h, c.s, c.v);
    EXPECT_DOUBLE_EQ(got.r, c.expected.r) << "h " << c.h << " s " << c.s << " v " << c.v;
    EXPECT_DOUBLE_EQ(got.g, c.expected.g) << "h " << c.h << " s " << c.s << " v " << c.v;
    EXPECT_DOUBLE_EQ(got.b, c.expected.b) << "h " << c.h << " s " << c.s << " v " << c.v;
}

INSTANTIATE_TEST_SUITE_P(
    Bands, HsvToRgbTest,
    testing::Values(
        // Band corners, upper bounds inclusive.
        HsvCase{0, 1, 1, {255, 0, 0}}, HsvCase{60, 1, 1, {255, 255, 0}},
        HsvCase{120, 1, 1, {0, 255, 0}}, HsvCase{180, 1, 1, {0, 255, 255}},
        HsvCase{240, 1, 1, {0, 0, 255}}, HsvCase{300, 1, 1, {255, 0, 255}},
        // Inside each band, with saturation and value below 1.
        HsvCase{30, 0.5, 1, {255, 191.25, 127.5}}, HsvCase{90, 1, 0.5, {63.75, 127.5, 0}},
        HsvCase{150, 0.5, 1, {127.5, 255, 191.25}}, HsvCase{210, 1, 1, {0, 127.5, 255}},
        HsvCase{270, 1, 1, {127.5, 0, 255}}, HsvCase{330, 1, 1, {255, 0, 127.5}},
        // Saturation and value are clamped to 0..1.
        HsvCase{200, -1, 1, {255, 255, 255}}, HsvCase{0, 2, 3, {255, 0, 0}},
        // No value: black whatever hue and saturation.
        HsvCase{0, 1, 0, {0, 0, 0}}, HsvCase{123.4, 0.3, 0, {0, 0, 0}},
        HsvCase{-30, 0, -2, {0, 0, 0}}, HsvCase{359.9, 1, -0.5, {0, 0, 0}}));

// Each pair compares two calls, so the wrap is tested without depending on the colour itself. -390
// needs two turns to reach 330, so adding 360 once is not enough. EXPECT_DOUBLE_EQ allows four
// units in the last place, which leaves room for small rounding in the wrapped hue.
TEST(HsvToRgbWrapTest, HueWrapsIntoOneTurn) {
    ExpectSame(Hsv(-30, 1, 1), Hsv(330, 1, 1), "h = -30 as 330");
    ExpectSame(Hsv(360, 1, 1), Hsv(0, 1, 1), "h = 360 as 0");
    ExpectSame(Hsv(-390, 0.7, 0.9), Hsv(330, 0.7, 0.9), "two turns down");
    ExpectSame(Hsv(720 + 45.5, 0.7, 0.9), Hsv(45.5, 0.7, 0.9), "two turns up");
    ExpectSame(Hsv(-3600 - 100.25, 1, 1), Hsv(259.75, 1, 1), "ten turns down");
    // A hue a hair below zero rounds up to a full turn and must still land on red.
    ExpectSame(Hsv(-1e-20, 1, 1), Hsv(0, 1, 1), "tiny negative");
}

// Subtracting 360 from 1e300 leaves the double unchanged, so wrapping one turn at a time would
// never end. For the huge finite hues only the range is checked, not a particular colour.
TEST(HsvToRgbWrapTest, HueFarOutOrNotFiniteStillGivesChannelsInRange) {
    const double far[] = {1e300,
                          -1e300,
                          1e18,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    for (double h : far) {
        const Rgb c = Hsv(h, 1, 1);
        for (double ch : {c.r, c.g, c.b}) {
            // Put this way round, a NaN channel fails too, because both comparisons are false for
            // it.
            EXPECT_TRUE(ch >= 0.0 && ch <= 255.0) << "h " << h << " channel " << ch;
        }
    }
    // Hues that are not numbers show as red.
    ExpectSame(Hsv(std::numeric_limits<double>::quiet_NaN(), 1, 1), Hsv(0, 1, 1), "NaN");
    ExpectSame(Hsv(std::numeric_limits<double>::infinity(), 1, 1), Hsv(0, 1, 1), "inf");
}

}  // namespace
