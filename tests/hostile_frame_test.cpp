// The per-frame path fed with what a misbehaving camera library might return: impossible
// sizes, headers that disagree with the buffer, non-finite and huge floats, wild boxes and
// counts, tables full of nonsense, missing entries. Every case must end with a sound picture
// and state; AddressSanitizer and UndefinedBehaviorSanitizer (asan preset) catch any access
// outside the buffers and any undefined arithmetic on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "pipeline/DepthPalette.h"
#include "pipeline/DepthTip.h"
#include "res/Resource.h"
#include "tests/support/HostileFrameRig.h"
#include "tests/support/ImageProbe.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

BITMAPINFOHEADER Header(int w, int h, int bits) {
    BITMAPINFOHEADER hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = static_cast<uint16_t>(bits);
    return hd;
}

bool InsideImage(const RECT& rc, const CClientImage& img) {
    return rc.left >= 0 && rc.top >= 0 && rc.right <= img.Width() && rc.bottom <= img.Height();
}

// ---- small images of every claimed shape ----------------------------------------------------

// A click at view (10, 20) waits for its depth lookup in the segmentation view; the library
// then reports a small image of some shape over a source buffer of some width.
struct SmallShapeCase {
    const char* name;
    int nSrcWidth;
    int nSrcHeight;
    int sw;
    int sh;
    int nBacked;     // samples behind the pointer; -1: as many as the claim can honestly have
    bool bColoured;  // false: the frame colours nothing, the old picture and the pick stay
    bool bPicked;    // the click's sample lies in the image: its depth is taken
};

class SmallImageShapeTest : public ::testing::TestWithParam<SmallShapeCase> {};

TEST_P(SmallImageShapeTest, ColoursOnlyWhatTheClaimAllowsAndKeepsThePickOtherwise) {
    const SmallShapeCase& c = GetParam();
    CHostileFrameRig rig;
    rig.SetSourceImage(Header(c.nSrcWidth, c.nSrcHeight, 16), {});
    const size_t n = c.nBacked < 0 ? BackedSmallSamples(c.sw, c.sh) : size_t(c.nBacked);
    rig.SetSmallImage(c.sw, c.sh, std::vector<uint16_t>(n, 700));
    rig.state.view.m_bShowSegment = 1;
    rig.state.pick.m_ptSelect = POINT{10, 20};
    rig.state.pick.m_bPickPending = 1;
    rig.state.pick.m_nSegmentDepth = 1234;
    FrameBuffer& dst = *rig.state.m_frameBuf[kDisplayBuffer];
    std::memset(dst.pixels, 0x5A, kFramePixelBytes);
    const std::vector<uint8_t> before = rig.DisplayPixels();

    rig.Frame();

    // The display header always follows the source's, as a 24-bit image.
    EXPECT_EQ(dst.header.biWidth, c.nSrcWidth);
    EXPECT_EQ(dst.header.biHeight, c.nSrcHeight);
    EXPECT_EQ(dst.header.biBitCount, 24);
    if (!c.bColoured) {
        EXPECT_TRUE(rig.DisplayPixels() == before) << "a frame with nothing to colour drew";
        EXPECT_EQ(rig.state.pick.m_bPickPending, 1);
        EXPECT_EQ(rig.state.pick.m_nSegmentDepth, 1234);
        return;
    }
    EXPECT_FALSE(rig.DisplayPixels() == before);
    EXPECT_EQ(rig.state.pick.m_bPickPending, 0) << "the first coloured frame consumes the click";
    if (c.bPicked) {
        EXPECT_EQ(rig.state.pick.m_nSegmentDepth, 700);
        EXPECT_EQ(rig.items.Text(IDC_SEGMENT_DEPTH), "700");
    } else {
        EXPECT_EQ(rig.state.pick.m_nSegmentDepth, 1234);
        EXPECT_FALSE(rig.items.HasText(IDC_SEGMENT_DEPTH));
    }
}

// The frame also copies the small image for the depth under the mouse: whatever the claim,
// every view pixel's tip reads a sample the library really has, at the place it claimed.
TEST_P(SmallImageShapeTest, TheDepthTipReadsOnlyClaimedSamples) {
    const SmallShapeCase& c = GetParam();
    CHostileFrameRig rig;
    rig.SetSourceImage(Header(c.nSrcWidth, c.nSrcHeight, 16), {});
    const size_t n = c.nBacked < 0 ? BackedSmallSamples(c.sw, c.sh) : size_t(c.nBacked);
    std::vector<uint16_t> samples(n);
    for (size_t i = 0; i < n; ++i) {
        samples[i] = static_cast<uint16_t>(1 + i % 65000);
    }
    rig.SetSmallImage(c.sw, c.sh, samples);

    rig.Frame();

    const CSmallImageCopy& copy = rig.state.m_smallCopy;
    EXPECT_LE(int64_t{copy.Width()} * copy.Rows(), int64_t(n));
    const FrameSize shown = ReadFrameSize(*rig.state.m_frameBuf[kDisplayBuffer]);
    const RECT& v = rig.state.view.m_rcView;
    int nShown = 0;
    int nWrong = 0;
    for (int y = v.top; y < v.bottom; ++y) {
        for (int x = v.left; x < v.right; ++x) {
            const DepthTip tip = DepthTipAt(copy, shown, v, POINT{x, y}, false);
            if (!tip.bDepth) {
                continue;
            }
            ++nShown;
            const int64_t i = int64_t{tip.y} * c.sw + tip.x;
            const bool bRight = tip.x >= 0 && tip.x < c.sw && tip.y >= 0 && tip.y < c.sh &&
                                i < int64_t(n) && tip.depth == samples[size_t(i)];
            nWrong += bRight ? 0 : 1;
        }
    }
    EXPECT_EQ(nWrong, 0);
    // A frame that colours nothing leaves nothing to read.
    if (!c.bColoured) {
        EXPECT_EQ(nShown, 0);
    }
}

const SmallShapeCase kSmallShapes[] = {
    {"Null", 640, 480, 320, 240, 0, false, false},
    {"ZeroWidth", 640, 480, 0, 240, 16, false, false},
    {"ZeroHeight", 640, 480, 320, 0, 16, false, false},
    {"NegativeWidth", 640, 480, -320, 240, 16, false, false},
    {"NegativeHeight", 640, 480, 320, -240, 16, false, false},
    {"MostNegative", 640, 480, INT_MIN, INT_MIN, 16, false, false},
    {"WiderThanSource", 640, 480, 641, 240, -1, false, false},
    {"WidestClaim", 640, 480, INT_MAX, 1, 16, false, false},
    {"SourceWidthZero", 0, 480, 320, 240, -1, false, false},
    {"SourceWidthNegative", -640, 480, 320, 240, -1, false, false},
    {"SourceWidthMostNegative", INT_MIN, 480, 320, 240, -1, false, false},
    {"Usual", 640, 480, 320, 240, -1, true, true},
    {"TallestClaim", 640, 480, 320, INT_MAX, -1, true, true},
    {"OneColumnTallestClaim", 640, 480, 1, INT_MAX, -1, true, true},
    {"OneRowOnly", 640, 480, 320, 1, -1, true, false},
    {"ThreeByTwo", 640, 480, 3, 2, -1, true, true},
    {"QvgaSource", 320, 240, 320, 240, -1, true, true},
    {"FullSizeSmall", 640, 480, 640, 480, -1, true, true},
    {"LargestSource", 1280, 720, 1280, 720, -1, true, true},
    {"BlocksPastTheArea", 1280, 720, 320, 240, -1, true, true},
    {"WidestSourceOneSample", 1281, 720, 1, 720, -1, true, true},
    {"HugeSourceWidth", INT_MAX, 480, 320, 240, -1, true, false},
    {"HugeSourceWidthSmallOneWide", INT_MAX, 480, 1, 1, -1, true, true},
    {"SourceHeightNegative", 640, -480, 320, 240, -1, true, true},
    {"SourceHeightHuge", 640, INT_MAX, 320, 240, -1, true, true},
};

INSTANTIATE_TEST_SUITE_P(Hostile, SmallImageShapeTest, ::testing::ValuesIn(kSmallShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- raw view over any header ------------------------------------------------------------

struct RawHeaderCase {
    const char* name;
    int w;
    int h;
    int bits;
    int nZdType;
    int rgb;
    int nWritten;  // display pixels the raw view writes, from the first on
};

class RawHeaderTest : public ::testing::TestWithParam<RawHeaderCase> {};

TEST_P(RawHeaderTest, WritesTheHeadersPixelsUpToTheBufferAndNoFurther) {
    const RawHeaderCase& c = GetParam();
    CHostileFrameRig rig;
    // Every 8-bit sample is 0x40 and every 16-bit one 0x4040, so no written pixel keeps 0x5A.
    rig.SetSourceImage(Header(c.w, c.h, c.bits), std::vector<uint8_t>(kFramePixelBytes, 0x40));
    rig.SetSmallImage(1, 1, {700});
    rig.state.view.m_bShowRaw = 1;
    rig.table.m_nZdType = c.nZdType;
    rig.state.view.m_nDepthRange = 6000;
    rig.items.SetCheck(IDC_DEPTH_RGB, c.rgb);
    FrameBuffer& dst = *rig.state.m_frameBuf[kDisplayBuffer];
    std::memset(dst.pixels, 0x5A, kFramePixelBytes);

    rig.Frame();

    // First pixel still holding the marker: everything before it was written, nothing after.
    size_t firstKept = kDisplayAreaPixels;
    for (size_t p = 0; p < kDisplayAreaPixels; ++p) {
        if (dst.pixels[3 * p] == 0x5A && dst.pixels[3 * p + 1] == 0x5A &&
            dst.pixels[3 * p + 2] == 0x5A) {
            firstKept = p;
            break;
        }
    }
    EXPECT_EQ(firstKept, size_t(c.nWritten));
    bool bRestKept = true;
    for (size_t i = 3 * firstKept; i < kFramePixelBytes; ++i) {
        bRestKept = bRestKept && dst.pixels[i] == 0x5A;
    }
    EXPECT_TRUE(bRestKept) << "a pixel beyond the header's image was written";
}

const RawHeaderCase kRawHeaders[] = {
    {"Vga16", 640, 480, 16, 0, 1, 640 * 480},
    {"Vga16Grey", 640, 480, 16, 0, 0, 640 * 480},
    {"Qvga8", 320, 240, 8, 256, 1, 320 * 240},
    {"Qvga8Grey", 320, 240, 8, 256, 0, 320 * 240},
    {"TinyOddSize", 3, 5, 24, 256, 1, 15},
    {"LargestBuffer", 1280, 720, 16, 0, 1, 1280 * 720},
    {"WiderThanBuffer", 1281, 720, 16, 0, 0, 1280 * 720},
    {"WiderThanBufferBytes", 1281, 720, 8, 100, 1, 1280 * 720},
    {"TallerThanBuffer", 1, 921601, 0, 0, 1, 1280 * 720},
    {"HugeBoth", INT_MAX, INT_MAX, 32, 0, 1, 1280 * 720},
    {"HugeBothBytes", INT_MAX, INT_MAX, 1, INT_MAX, 1, 1280 * 720},
    {"ProductPastInt", 65536, 65536, 16, 256, 0, 1280 * 720},
    {"ZeroHeight", 640, 0, 16, 0, 1, 0},
    {"TopDown", 640, -480, 16, 0, 1, 0},
    {"MostNegativeHeight", 640, INT_MIN, 16, 256, 1, 0},
    {"OddBitCount", 640, 480, 65535, 256, 0, 640 * 480},
    {"NegativeTypeGrey", 640, 480, 8, -5, 0, 640 * 480},
    {"MostNegativeTypeGrey", 640, 480, 8, INT_MIN, 0, 640 * 480},
    // With colour, a sample at or past a table type it cannot index keeps its old pixel.
    {"NegativeTypeKeeps", 640, 480, 8, -5, 1, 0},
    {"MostNegativeTypeKeeps", 640, 480, 8, INT_MIN, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Hostile, RawHeaderTest, ::testing::ValuesIn(kRawHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- depth tables with entries no palette has -------------------------------------------

struct TableEntryCase {
    const char* name;
    int nEntry;
};

class TableEntryTest : public ::testing::TestWithParam<TableEntryCase> {};

TEST_P(TableEntryTest, DepthsOutsideThePaletteShowWhite) {
    CHostileFrameRig rig;
    rig.SetSourceImage(Header(320, 240, 8), std::vector<uint8_t>(320 * 240, 0x40));
    rig.SetSmallImage(320, 240, std::vector<uint16_t>(320 * 240, 700));
    rig.state.view.m_bShowRaw = 1;
    rig.table.m_nZdType = 256;
    rig.state.view.m_nDepthRange = INT_MAX;  // nothing is cut by the range
    rig.table.m_zdTable.fill(GetParam().nEntry);
    rig.items.SetCheck(IDC_DEPTH_RGB, 1);
    // A centre this far away hides no background, so only the palette decides.
    PeakInfo peak{};
    peak.center[0].z = 3e38f;
    rig.fake.peakRecords = {peak};

    rig.Frame();

    const FrameBuffer& dst = *rig.state.m_frameBuf[kDisplayBuffer];
    bool bAllWhite = true;
    for (size_t i = 0; i < size_t(320 * 240 * 3); ++i) {
        bAllWhite = bAllWhite && dst.pixels[i] == 0xFF;
    }
    EXPECT_TRUE(bAllWhite);
}

const TableEntryCase kTableEntries[] = {
    {"MostNegative", INT_MIN}, {"MinusOne", -1},     {"PastThePalette", 16384},
    {"Huge", 100000},          {"Largest", INT_MAX},
};

INSTANTIATE_TEST_SUITE_P(Hostile, TableEntryTest, ::testing::ValuesIn(kTableEntries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileTable, SixteenBitSamplesPastThePaletteShowWhiteAndNegativeEntriesStillColour) {
    CHostileFrameRig rig;
    // Samples 0xFFFF (no palette entry) and 1000 alternate; the table says -1 mm everywhere,
    // which is within any range, so the colour comes from the sample itself.
    std::vector<uint8_t> src(640 * 480 * 2);
    for (size_t p = 0; p < 640 * 480; ++p) {
        const uint16_t d = p % 2 == 0 ? 0xFFFF : 1000;
        std::memcpy(&src[2 * p], &d, 2);
    }
    rig.SetSourceImage(Header(640, 480, 16), std::move(src));
    rig.SetSmallImage(320, 240, std::vector<uint16_t>(320 * 240, 700));
    rig.state.view.m_bShowRaw = 1;
    rig.table.m_nZdType = 0;
    rig.table.m_zdTable.fill(-1);
    rig.items.SetCheck(IDC_DEPTH_RGB, 1);

    rig.Frame();

    const FrameBuffer& dst = *rig.state.m_frameBuf[kDisplayBuffer];
    const PaletteEntry& e = DepthPalette[1000];
    for (size_t p : {size_t(0), size_t(2), size_t(640 * 480 - 2)}) {
        EXPECT_EQ(dst.pixels[3 * p], 0xFF);
        EXPECT_EQ(dst.pixels[3 * p + 1], 0xFF);
        EXPECT_EQ(dst.pixels[3 * p + 2], 0xFF);
    }
    for (size_t p : {size_t(1), size_t(641), size_t(640 * 480 - 1)}) {
        EXPECT_EQ(dst.pixels[3 * p], e.blue);
        EXPECT_EQ(dst.pixels[3 * p + 1], e.green);
        EXPECT_EQ(dst.pixels[3 * p + 2], e.red);
    }
}

// The background cut compares against the first object's centre depth, whatever it holds.
struct CentreDepthCase {
    const char* name;
    float z;
    bool bWhite;
};

class CentreDepthTest : public ::testing::TestWithParam<CentreDepthCase> {};

TEST_P(CentreDepthTest, NonFiniteCentreDepthGivesAPlainAnswer) {
    const CentreDepthCase& c = GetParam();
    CHostileFrameRig rig;
    rig.SetSourceImage(Header(320, 240, 8), std::vector<uint8_t>(320 * 240, 0x40));
    rig.SetSmallImage(320, 240, std::vector<uint16_t>(320 * 240, 700));
    PeakInfo peak{};
    peak.center[0].z = c.z;
    rig.fake.peakRecords = {peak};
    rig.state.view.m_bShowRaw = 1;
    rig.table.m_nZdType = 256;
    rig.table.m_zdTable.fill(1000);
    rig.items.SetCheck(IDC_DEPTH_RGB, 1);

    rig.Frame();

    const FrameBuffer& dst = *rig.state.m_frameBuf[kDisplayBuffer];
    const PaletteEntry& e = DepthPalette[1000];
    const uint8_t want[3] = {c.bWhite ? uint8_t(0xFF) : e.blue, c.bWhite ? uint8_t(0xFF) : e.green,
                             c.bWhite ? uint8_t(0xFF) : e.red};
    EXPECT_EQ(dst.pixels[0], want[0]);
    EXPECT_EQ(dst.pixels[1], want[1]);
    EXPECT_EQ(dst.pixels[2], want[2]);
}

const CentreDepthCase kCentreDepths[] = {
    {"NaN", kNaN, false},
    {"PlusInfinity", kInf, false},
    {"MinusInfinity", -kInf, true},
    {"HugeNegative", -3e38f, true},
};

INSTANTIATE_TEST_SUITE_P(Hostile, CentreDepthTest, ::testing::ValuesIn(kCentreDepths),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- tracking records with non-finite and huge floats ------------------------------------

struct PeakFloatCase {
    const char* name;
    Point3f peak;
    Point3f center;
    const char* peakText;
    const char* centerText;
};

class PeakFloatTest : public ::testing::TestWithParam<PeakFloatCase> {};

TEST_P(PeakFloatTest, LabelsSaturateAndTheOverlayStaysInBounds) {
    const PeakFloatCase& c = GetParam();
    CHostileFrameRig rig;
    rig.SetSmallImage(320, 240, std::vector<uint16_t>(320 * 240, 700));
    PeakInfo peak{};
    for (int i = 0; i < 2; ++i) {
        peak.peak[i] = c.peak;
        peak.center[i] = c.center;
        peak.valid[i] = 1;
    }
    rig.fake.peakRecords = {peak};
    rig.fake.SetResult("ZOLV_GetPeakPos", 1);
    rig.fake.SetResult("ZOLV_IsNearObject", 1);  // the near-object adjustment runs too

    for (int frame = 0; frame < 12; ++frame) {  // wraps the trail
        rig.Frame();
    }

    EXPECT_EQ(rig.items.Text(IDC_PEAK_POINT), c.peakText);
    EXPECT_EQ(rig.items.Text(IDC_CENTER_POINT), c.centerText);
    EXPECT_GE(rig.state.trail.m_nTraceHead, 0);
    EXPECT_LT(rig.state.trail.m_nTraceHead, kTraceSlots);
    EXPECT_GE(rig.state.trail.m_nTraceTail, 0);
    EXPECT_LT(rig.state.trail.m_nTraceTail, kTraceSlots);
    EXPECT_TRUE(InsideImage(rig.dc.TakeDirtyRect(), rig.image));
}

const PeakFloatCase kPeakFloats[] = {
    {"NaN", {kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}, "x:0, y:0, z:0  0 0", "x:0, y:0, z:0"},
    {"PlusInfinity",
     {kInf, kInf, kInf},
     {kInf, kInf, kInf},
     "x:2147483647, y:2147483647, z:2147483647  0 0",
     "x:2147483647, y:2147483647, z:2147483647"},
    {"MinusInfinity",
     {-kInf, -kInf, -kInf},
     {-kInf, -kInf, -kInf},
     "x:-2147483648, y:-2147483648, z:-2147483648  0 0",
     "x:-2147483648, y:-2147483648, z:-2147483648"},
    {"Huge",
     {3e38f, 3e38f, 3e38f},
     {-3e38f, -3e38f, -3e38f},
     "x:2147483647, y:2147483647, z:2147483647  2147483647 2147483647",
     "x:-2147483648, y:-2147483648, z:-2147483648"},
    {"JustPastInt",
     {2147483648.0f, -2147483904.0f, 0.0f},
     {0.0f, 0.0f, 2147483648.0f},
     "x:2147483647, y:-2147483648, z:0  2147483647 -2147483647",
     "x:0, y:0, z:2147483647"},
    {"Mixed",
     {kInf, -kInf, kNaN},
     {-kInf, kInf, 1e30f},
     "x:2147483647, y:-2147483648, z:0  2147483647 -2147483647",
     "x:-2147483648, y:2147483647, z:2147483647"},
    {"DepthDifferencePastInt",
     {1.0f, 2.0f, -kInf},
     {1.0f, 2.0f, kInf},
     "x:1, y:2, z:-2147483648  0 -2147483648",
     "x:1, y:2, z:2147483647"},
    {"Tiny",
     {-0.0f, -1e-45f, 1e-45f},
     {1e-45f, 1e-45f, -0.0f},
     "x:1, y:0, z:0  1 0",  // the near-object adjustment turns x = 0 into 1
     "x:0, y:0, z:0"},
};

INSTANTIATE_TEST_SUITE_P(Hostile, PeakFloatTest, ::testing::ValuesIn(kPeakFloats),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- object boxes: counts and wild coordinates --------------------------------------------

constexpr COLORREF3 kBlue{0, 0, 255};
constexpr COLORREF3 kCyan{0, 255, 255};

// Two boxes well inside the view and their top-left corners in client pixels.
const RECT kBoxA{10, 20, 30, 40};      // view (578, 40, 618, 80)
const RECT kBoxB{100, 100, 120, 130};  // view (398, 200, 438, 260)
const POINT kCornerA{CHostileFrameRig::kViewLeft + 578, CHostileFrameRig::kViewTop + 40};
const POINT kCornerB{CHostileFrameRig::kViewLeft + 398, CHostileFrameRig::kViewTop + 200};

struct ObjectCountCase {
    const char* name;
    int nCount;
    int nDrawn;
};

class ObjectCountTest : public ::testing::TestWithParam<ObjectCountCase> {};

TEST_P(ObjectCountTest, AtMostTheTwoBoxesThereIsRoomForAreDrawn) {
    const ObjectCountCase& c = GetParam();
    CHostileFrameRig rig;
    rig.fake.SetResult("ZOLV_GetPeakPos", 1);
    rig.fake.objects = {kBoxA, kBoxB};
    rig.fake.SetResult("ZOLV_GetObject", c.nCount);

    rig.Frame();

    EXPECT_EQ(Same(rig.image.GetPixel(kCornerA.x, kCornerA.y), kBlue), c.nDrawn >= 1);
    EXPECT_EQ(Same(rig.image.GetPixel(kCornerB.x, kCornerB.y), kBlue), c.nDrawn >= 2);
}

const ObjectCountCase kObjectCounts[] = {
    {"Zero", 0, 0},
    {"One", 1, 1},
    {"Two", 2, 2},
    {"Thousand", 1000, 2},
    {"Largest", INT_MAX, 2},
    {"MinusOne", -1, 0},
    {"MostNegative", INT_MIN, 0},
};

INSTANTIATE_TEST_SUITE_P(Hostile, ObjectCountTest, ::testing::ValuesIn(kObjectCounts),
                         [](const auto& info) { return std::string(info.param.name); });

struct WildBoxCase {
    const char* name;
    RECT rc;
};

class WildBoxTest : public ::testing::TestWithParam<WildBoxCase> {};

TEST_P(WildBoxTest, EveryBoxKindIsClippedToTheWindow) {
    const RECT rc = GetParam().rc;
    CHostileFrameRig rig;
    PeakInfo peak{};
    peak.box[0] = peak.box[1] = peak.area[0] = peak.area[1] = rc;
    peak.valid[0] = peak.valid[1] = 1;
    rig.fake.peakRecords = {peak};
    rig.fake.SetResult("ZOLV_GetPeakPos", 1000);
    rig.fake.objects = {rc, rc};
    rig.fake.SetResult("ZOLV_GetObject", 1000);

    rig.Frame();

    EXPECT_TRUE(InsideImage(rig.dc.TakeDirtyRect(), rig.image));
    EXPECT_EQ(rig.fake.CallCount("ZOLV_GetObject"), 1);
}

const WildBoxCase kWildBoxes[] = {
    {"Everything", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
    {"Inverted", {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
    {"ZeroWidthHuge", {0, 0, 0, INT_MAX}},
    {"FarLeftAbove", {INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1}},
    {"FarRightBelow", {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}},
    {"Negative", {-40, -30, -10, -5}},
    {"LargerThanTheView", {-5, -5, 400, 300}},
};

INSTANTIATE_TEST_SUITE_P(Hostile, WildBoxTest, ::testing::ValuesIn(kWildBoxes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileBoxes, ABoxLargerThanTheViewIsDrawnClippedAtTheWindowEdges) {
    CHostileFrameRig rig;
    rig.fake.SetResult("ZOLV_GetPeakPos", 1);
    rig.fake.objects = {RECT{-5, -5, 400, 300}};  // view (-162, -10, 648, 600)
    rig.fake.SetResult("ZOLV_GetObject", 1);

    rig.Frame();

    const int top = CHostileFrameRig::kViewTop - 10;
    const int right = CHostileFrameRig::kViewLeft + 648 - 1;
    EXPECT_TRUE(Same(rig.image.GetPixel(0, top), kBlue));
    EXPECT_TRUE(Same(rig.image.GetPixel(right, top), kBlue));
    EXPECT_TRUE(Same(rig.image.GetPixel(right, CHostileFrameRig::kClientHeight - 1), kBlue));
    EXPECT_FALSE(Same(rig.image.GetPixel(0, top + 1), kBlue));  // left edge lies off the window
}

TEST(HostileBoxes, TrackingBoxesAreDrawnWhateverTheObjectCountSays) {
    CHostileFrameRig rig;
    PeakInfo peak{};
    peak.box[0] = kBoxA;
    rig.fake.peakRecords = {peak};
    rig.fake.SetResult("ZOLV_GetPeakPos", INT_MAX);
    rig.fake.SetResult("ZOLV_GetObject", INT_MIN);

    rig.Frame();

    EXPECT_TRUE(Same(rig.image.GetPixel(kCornerA.x, kCornerA.y), kCyan));
}

// ---- tracking counts ----------------------------------------------------------------------

struct PeakCountCase {
    const char* name;
    int nCount;
    bool bOverlay;
};

class PeakCountTest : public ::testing::TestWithParam<PeakCountCase> {};

TEST_P(PeakCountTest, OnlyAPositiveCountDrawsTheOverlay) {
    const PeakCountCase& c = GetParam();
    CHostileFrameRig rig;
    PeakInfo peak{};
    peak.peak[0] = Point3f{100, 50, 900};
    peak.center[0] = Point3f{110, 60, 950};
    peak.valid[0] = 1;
    rig.fake.peakRecords = {peak};
    rig.fake.SetResult("ZOLV_GetPeakPos", c.nCount);

    rig.Frame();

    EXPECT_EQ(rig.items.HasText(IDC_PEAK_POINT), c.bOverlay);
    EXPECT_EQ(rig.items.HasText(IDC_CENTER_POINT), c.bOverlay);
    EXPECT_EQ(rig.fake.CallCount("ZOLV_GetObject"), c.bOverlay ? 1 : 0);
}

const PeakCountCase kPeakCounts[] = {
    {"Largest", INT_MAX, true}, {"Thousand", 1000, true}, {"One", 1, true},
    {"Zero", 0, false},         {"MinusOne", -1, false},  {"MostNegative", INT_MIN, false},
};

INSTANTIATE_TEST_SUITE_P(Hostile, PeakCountTest, ::testing::ValuesIn(kPeakCounts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileNearObject, ARefilledRecordWithWildValuesIsWhatTheLabelsShow) {
    CHostileFrameRig rig;
    PeakInfo first{};
    first.valid[0] = 1;
    first.center[0].y = -1.0f;  // asks for a second fetch on a near-object frame
    PeakInfo second{};
    second.valid[0] = 1;
    second.peak[0] = Point3f{kNaN, kInf, -kInf};
    second.center[0] = Point3f{kNaN, kNaN, kNaN};
    rig.fake.peakRecords = {first, second};
    rig.fake.SetResult("ZOLV_GetPeakPos", 1);
    rig.fake.SetResult("ZOLV_IsNearObject", 1);

    rig.Frame();

    EXPECT_EQ(rig.fake.CallCount("ZOLV_GetPeakPos"), 2);
    EXPECT_EQ(rig.items.Text(IDC_PEAK_POINT), "x:0, y:2147483647, z:-2147483648  0 -2147483648");
}

// ---- entries missing from the library ----------------------------------------------------

// Every entry goes missing in turn from a frame that has a use for it: a tracking record that
// asks for the near-object adjustment and a second fetch, two claimed objects, and a click
// waiting for its depth in the segmentation view.
class AbsentEntryTest : public ::testing::TestWithParam<std::string> {};

TEST_P(AbsentEntryTest, AFrameRunsWithoutTheEntryAndNeverCallsIt) {
    const std::string& name = GetParam();
    // Without the record there is no count, so no overlay; everything else still happens.
    const bool bOverlay = name != "ZOLV_GetPeakPos";
    const bool bSmall = name != "ZOLV_GetSmallImageW";
    CHostileFrameRig rig;
    rig.fake.RemoveEntry(name);
    rig.SetSourceImage(Header(640, 480, 16), {});
    // Left half 500 mm, shown on the right of the mirrored view; the click lands in the 700 mm
    // right half, which leaves 500 mm inside the segmentation's range.
    std::vector<uint16_t> small(320 * 240, 700);
    for (size_t y = 0; y < 240; ++y) {
        std::fill_n(small.begin() + std::ptrdiff_t(y * 320), 160, uint16_t{500});
    }
    rig.SetSmallImage(320, 240, std::move(small));
    PeakInfo peak{};
    peak.valid[0] = peak.valid[1] = 1;
    peak.peak[0] = Point3f{0.0f, 100.0f, 500.0f};
    peak.center[0] = Point3f{10.0f, -1.0f, 500.0f};  // y <= 0: the adjustment fetches again
    rig.fake.peakRecords = {peak};
    rig.fake.SetResult("ZOLV_GetPeakPos", 2);
    rig.fake.SetResult("ZOLV_IsNearObject", 1);
    rig.fake.objects = {kBoxA, kBoxB};
    rig.fake.SetResult("ZOLV_GetObject", 2);
    rig.state.pick.m_bPickPending = 1;
    rig.state.view.m_bShowSegment = 1;
    rig.state.pick.m_ptSelect = POINT{10, 20};

    rig.clock.Advance(10);
    rig.Frame();

    EXPECT_EQ(rig.fake.CallCount(name), 0);
    EXPECT_EQ(rig.items.HasText(IDC_PEAK_POINT), bOverlay);
    EXPECT_EQ(rig.fake.CallCount("ZOLV_GetPeakPos"),
              bOverlay ? (name != "ZOLV_IsNearObject" ? 2 : 1) : 0);
    const bool bObjects = bOverlay && name != "ZOLV_GetObject";
    EXPECT_EQ(rig.fake.CallCount("ZOLV_GetObject"), bObjects ? 1 : 0);
    EXPECT_EQ(Same(rig.image.GetPixel(kCornerA.x, kCornerA.y), kBlue), bObjects);
    const COLORREF3 corner =
        rig.image.GetPixel(CHostileFrameRig::kViewLeft + 639, CHostileFrameRig::kViewTop + 479);
    if (bSmall) {
        EXPECT_TRUE(Same(corner, COLORREF3{DepthPalette[500].red, DepthPalette[500].green,
                                           DepthPalette[500].blue}));
        EXPECT_EQ(rig.items.Text(IDC_SEGMENT_DEPTH), "700");
        EXPECT_EQ(rig.state.pick.m_bPickPending, 0);
    } else {
        // No small image: the display buffer keeps its (zero) pixels and the click still waits.
        EXPECT_TRUE(Same(corner, COLORREF3{0, 0, 0}));
        EXPECT_FALSE(rig.items.HasText(IDC_SEGMENT_DEPTH));
        EXPECT_EQ(rig.state.pick.m_bPickPending, 1);
    }
    if (bOverlay) {
        // The near-object adjustment needs its entry.
        EXPECT_EQ(rig.items.Text(IDC_PEAK_POINT).substr(0, 4),
                  name == "ZOLV_IsNearObject" ? "x:0," : "x:1,");
    }

    for (int frame = 1; frame < 10; ++frame) {
        rig.clock.Advance(10);
        rig.Frame();
    }

    EXPECT_EQ(rig.fake.CallCount(name), 0);
    EXPECT_EQ(rig.items.Text(IDC_FPS), "100");
    // Without the tracking entry there is no tracking, otherwise every frame draws it.
    EXPECT_EQ(rig.items.HasText(IDC_PEAK_POINT), bOverlay);
}

INSTANTIATE_TEST_SUITE_P(Hostile, AbsentEntryTest,
                         ::testing::ValuesIn(CFakeCameraLibrary::EntryNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
