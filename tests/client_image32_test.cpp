// The part of the client image a window repaints, as 32-bit pixels: every pixel of every
// rectangle shape lands where it belongs with its three channels and the alpha asked for, and
// nothing outside the rectangle is read or written.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ClientImage32.h"
#include "platform/DrawContext.h"

namespace {

constexpr uint32_t kGuard = 0xDEADBEEF;

// Every pixel its own colour, so a pixel in the wrong place shows.
CClientImage CodedImage(int w, int h) {
    CClientImage image(w, h, COLORREF3{0, 0, 0});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.SetPixel(x, y,
                           COLORREF3{static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 3),
                                     static_cast<uint8_t>(x ^ (y << 2))});
        }
    }
    return image;
}

struct CopyCase {
    const char* name;
    int w, h;   // image
    RECT rc;    // asked for
    RECT want;  // clipped
};

const CopyCase kCases[] = {
    {"WholeImage", 13, 5, {0, 0, 13, 5}, {0, 0, 13, 5}},
    {"OnePixel", 13, 5, {4, 2, 5, 3}, {4, 2, 5, 3}},
    {"LastPixelOfTheImage", 13, 5, {12, 4, 13, 5}, {12, 4, 13, 5}},
    {"WidthTwo", 13, 5, {11, 0, 13, 5}, {11, 0, 13, 5}},
    {"WidthFour", 13, 5, {9, 1, 13, 5}, {9, 1, 13, 5}},
    {"WidthFive", 13, 5, {8, 1, 13, 5}, {8, 1, 13, 5}},
    {"WidthSix", 13, 5, {7, 0, 13, 5}, {7, 0, 13, 5}},
    {"WidthNine", 13, 5, {4, 0, 13, 5}, {4, 0, 13, 5}},
    {"AtTheLeftEdge", 13, 5, {0, 1, 6, 4}, {0, 1, 6, 4}},
    {"ReachingOutOnEverySide", 13, 5, {-3, -2, 20, 9}, {0, 0, 13, 5}},
    {"Extremes", 13, 5, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 13, 5}},
    {"TheViewOfTheViewer", 775, 726, {26, 32, 666, 512}, {26, 32, 666, 512}},
};

class CopyAs32Test : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyAs32Test, EveryPixelLandsInPlaceAndNothingElseIsTouched) {
    const CopyCase& c = GetParam();
    const CClientImage image = CodedImage(c.w, c.h);
    const RECT rc = ClipToImage(image, c.rc);
    ASSERT_EQ(rc.left, c.want.left);
    ASSERT_EQ(rc.top, c.want.top);
    ASSERT_EQ(rc.right, c.want.right);
    ASSERT_EQ(rc.bottom, c.want.bottom);
    const size_t width = size_t(rc.right - rc.left);
    const size_t height = size_t(rc.bottom - rc.top);
    for (const uint8_t alpha : {uint8_t{0}, uint8_t{0xFF}}) {
        // Rows two pixels wider than the rectangle: a write past a row's end shows in them.
        const size_t stride = width + 2;
        std::vector<uint32_t> out(stride * height, kGuard);
        CopyAs32(image, rc, alpha, out.data(), stride);
        int nWrong = 0;
        for (size_t y = 0; y < height; ++y) {
            for (size_t x = 0; x < stride; ++x) {
                const uint32_t got = out[y * stride + x];
                uint32_t want = kGuard;
                if (x < width) {
                    const COLORREF3 p = image.GetPixel(rc.left + int(x), rc.top + int(y));
                    want = uint32_t{p.b} | (uint32_t{p.g} << 8) | (uint32_t{p.r} << 16) |
                           (uint32_t{alpha} << 24);
                }
                nWrong += got != want ? 1 : 0;
            }
        }
        EXPECT_EQ(nWrong, 0) << "alpha " << int(alpha);
    }
}

INSTANTIATE_TEST_SUITE_P(ClientImage32, CopyAs32Test, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClientImage32, NothingOfTheImageIsNothingToCopy) {
    const CClientImage image = CodedImage(13, 5);
    const RECT kOutside[] = {{13, 0, 20, 5}, {0, 5, 13, 9}, {-9, 0, 0, 5},
                             {5, 3, 5, 4},   {6, 3, 5, 4},  {INT_MIN, INT_MIN, INT_MIN + 1, 0}};
    for (const RECT& rc : kOutside) {
        const RECT clipped = ClipToImage(image, rc);
        EXPECT_EQ(clipped.right - clipped.left, 0);
        // Handed on anyway, or a rectangle that was never clipped: nothing is written.
        std::vector<uint32_t> out(4, kGuard);
        CopyAs32(image, rc, 0xFF, out.data(), 2);
        CopyAs32(image, RECT{-1, 0, 2, 2}, 0xFF, out.data(), 2);
        CopyAs32(image, RECT{12, 4, 14, 5}, 0xFF, out.data(), 2);
        EXPECT_EQ(out, std::vector<uint32_t>(4, kGuard));
    }
    CopyAs32(image, RECT{0, 0, 1, 1}, 0xFF, nullptr, 1);  // no crash
    const CClientImage empty;
    EXPECT_EQ(ClipToImage(empty, RECT{0, 0, 5, 5}).right, 0);
}

}  // namespace
