/*
 * Reads binary PPM screenshots and judges them by their pixels. ReadPpm loads a file and ParsePpm
 * turns it into an RgbImage; InspectView gathers colour counts and shapes from that, and
 * LooksLikeTrackedScene holds them against fixed minimums. Text takes another path: InkOf reduces
 * an image to dark and light, and SameInk compares two such masks after TrimInk has cut off their
 * margins. Input that does not hold together yields false or an empty result.
 */
#include "tests/e2e/ScreenCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace {

constexpr int kMarkerBlock = 4;
// Smallest gap between a pixel's highest and lowest channel that counts as saturated: (200, 60,
// 60) has 140 and counts, while any grey has 0.
constexpr int kSaturatedSpread = 128;

// Skips whitespace and # comments in any sequence, then reads a decimal number. Position and value
// are written only on success, and the position then stands right behind the last digit.
bool ReadToken(const std::vector<uint8_t>& b, size_t* pPos, long* pValue) {
    size_t i = *pPos;
    for (;;) {
        while (i < b.size() && std::isspace(b[i])) {
            ++i;
        }
        if (i < b.size() && b[i] == '#') {
            while (i < b.size() && b[i] != '\n') {
                ++i;
            }
            continue;
        }
        break;
    }
    long v = 0;
    size_t nDigits = 0;
    // Nine digits at most keep the value within a 32-bit long; a tenth makes the token fail below.
    while (i < b.size() && std::isdigit(b[i]) && nDigits < 9) {
        v = v * 10 + (b[i] - '0');
        ++i;
        ++nDigits;
    }
    if (nDigits == 0 || (i < b.size() && std::isdigit(b[i]))) {
        return false;
    }
    *pPos = i;
    *pValue = v;
    return true;
}

bool IsColour(const uint8_t* p, uint8_t r, uint8_t g, uint8_t b) {
    return p[0] == r && p[1] == g && p[2] == b;
}

}  // namespace

bool ParsePpm(const std::vector<uint8_t>& bytes, RgbImage* pImage) {
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') {
        return false;
    }
    size_t pos = 2;
    long w = 0, h = 0, maxval = 0;
    if (!ReadToken(bytes, &pos, &w) || !ReadToken(bytes, &pos, &h) ||
        !ReadToken(bytes, &pos, &maxval)) {
        return false;
    }
    // With both sides at most 16384, the sample size is at most 805306368 bytes, which fits even a
    // 32-bit size_t. A maximum of 255 means one byte per sample.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || maxval != 255) {
        return false;
    }
    // Exactly one whitespace byte separates the header from the samples.
    if (pos >= bytes.size() || !std::isspace(bytes[pos])) {
        return false;
    }
    // Skips one byte only, as the first sample may itself have the value of a whitespace
    // character.
    ++pos;
    const size_t nBytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    // Bytes after the last sample are tolerated; too few are not.
    if (bytes.size() - pos < nBytes) {
        return false;
    }
    pImage->width = static_cast<int>(w);
    pImage->height = static_cast<int>(h);
    pImage->rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                       bytes.begin() + static_cast<std::ptrdiff_t>(pos + nBytes));
    return true;
}

bool ReadPpm(const std::string& path, RgbImage* pImage) {
    // Binary mode keeps Windows from translating line-end bytes within the samples.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    return ParsePpm(bytes, pImage);
}

ScreenFindings InspectView(const RgbImage& image) {
    ScreenFindings f;
    const int w = image.width;
    const int h = image.height;
    // Besides guarding the pixel reads, this keeps the percentage at the end from dividing by
    // zero.
    if (w <= 0 || h <= 0 || image.rgb.size() < static_cast<size_t>(w) * h * 3) {
        return f;
    }
    auto at = [&](int x, int y) { return &image.rgb[(static_cast<size_t>(y) * w + x) * 3]; };

    // One flag for each possible 24-bit colour, so a colour is counted only when first met.
    std::vector<bool> seen(size_t{1} << 24);
    // 64 bits: long is 32 bits on Windows, too narrow for the largest image's count times 100.
    int64_t nSaturated = 0;
    for (int y = 0; y < h; ++y) {
        int nRowRun = 0;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = at(x, y);
            const int mx = std::max({p[0], p[1], p[2]});
            const int mn = std::min({p[0], p[1], p[2]});
            if (mx - mn >= kSaturatedSpread) {
                ++nSaturated;
                const size_t key = (size_t{p[0]} << 16) | (size_t{p[1]} << 8) | p[2];
                if (!seen[key]) {
                    seen[key] = true;
                    ++f.nDistinctColours;
                }
            }
            if (IsColour(p, 255, 0, 0)) {
                ++f.nRedPixels;
            }
            if (IsColour(p, 0, 255, 255)) {
                ++f.nCyanPixels;
                f.nLongestCyanRow = std::max(f.nLongestCyanRow, ++nRowRun);
            } else {
                nRowRun = 0;
            }
        }
    }
    // Vertical runs need a pass of their own, column by column, for a single counter to follow
    // them.
    for (int x = 0; x < w; ++x) {
        int nRun = 0;
        for (int y = 0; y < h; ++y) {
            nRun = IsColour(at(x, y), 0, 255, 255) ? nRun + 1 : 0;
            f.nLongestCyanColumn = std::max(f.nLongestCyanColumn, nRun);
        }
    }
    // Looks for one solid 4 x 4 square of pure red, which scattered red pixels do not form, and
    // stops at the first. Images under 4 pixels in either direction have none.
    for (int y = 0; y + kMarkerBlock <= h && !f.bRedBlock; ++y) {
        for (int x = 0; x + kMarkerBlock <= w && !f.bRedBlock; ++x) {
            bool bAll = true;
            for (int j = 0; j < kMarkerBlock && bAll; ++j) {
                for (int i = 0; i < kMarkerBlock && bAll; ++i) {
                    bAll = IsColour(at(x + i, y + j), 255, 0, 0);
                }
            }
            f.bRedBlock = bAll;
        }
    }
    const int64_t nPixels = static_cast<int64_t>(w) * h;
    // Rounds down, so 29.9 percent becomes 29 and misses the 30 that LooksLikeTrackedScene asks
    // for.
    f.nSaturatedPercent = static_cast<int>(nSaturated * 100 / nPixels);
    return f;
}

// The conditions back each other up: a screen filled with one strong colour is fully saturated but
// has a single distinct colour.
bool LooksLikeTrackedScene(const ScreenFindings& f) {
    return f.nSaturatedPercent >= 30 && f.nDistinctColours >= 16 && f.bRedBlock &&
           f.nLongestCyanRow >= 12 && f.nLongestCyanColumn >= 12;
}

InkMask InkOf(const RgbImage& image) {
    InkMask m;
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() < static_cast<size_t>(image.width) * image.height * 3) {
        return m;
    }
    m.width = image.width;
    m.height = image.height;
    m.ink.resize(static_cast<size_t>(m.width) * m.height);
    for (size_t i = 0; i < m.ink.size(); ++i) {
        const uint8_t* p = &image.rgb[i * 3];
        // Integer luma, as the eye weighs the channels.
        const int luma = (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
        // Pure red has luma 76 and counts as ink; pure green has 149 and does not.
        m.ink[i] = luma < 128 ? 1 : 0;
    }
    return m;
}

InkMask TrimInk(const InkMask& mask) {
    int left = mask.width, top = mask.height, right = -1, bottom = -1;
    // Negative sizes are raised to 0 before the cast, which would otherwise turn them into huge
    // numbers.
    if (mask.ink.size() < static_cast<size_t>(std::max(mask.width, 0)) * std::max(mask.height, 0)) {
        return InkMask{};
    }
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (mask.ink[static_cast<size_t>(y) * mask.width + x] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    InkMask t;
    // right is still -1 only if no ink was found. Ink at (1, 1) and (3, 2) alone would give a 3 x
    // 2 mask.
    if (right < 0) {
        return t;
    }
    t.width = right - left + 1;
    t.height = bottom - top + 1;
    t.ink.reserve(static_cast<size_t>(t.width) * t.height);
    for (int y = top; y <= bottom; ++y) {
        const auto row = mask.ink.begin() + static_cast<std::ptrdiff_t>(y) * mask.width;
        t.ink.insert(t.ink.end(), row + left, row + right + 1);
    }
    return t;
}

bool SameInk(const InkMask& a, const InkMask& b) {
    const InkMask ta = TrimInk(a);
    const InkMask tb = TrimInk(b);
    // Where the text sits in its image does not matter, but every trimmed pixel must agree. Two
    // masks without ink do not count as the same, so a blank label cannot match.
    return ta.width > 0 && ta.width == tb.width && ta.height == tb.height && ta.ink == tb.ink;
}
