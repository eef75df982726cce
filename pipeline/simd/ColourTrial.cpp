#include "pipeline/simd/ColourTrial.h"

#include <algorithm>
#include <cstring>

#include "platform/ZeroAlloc.h"

namespace {

constexpr size_t kSmallW = 320;
constexpr size_t kSmallH = 240;
constexpr size_t kFrameW = 640;
constexpr size_t kFrameH = 480;
constexpr size_t kSmallSamples = kSmallW * kSmallH;
constexpr size_t kFrameSamples = kFrameW * kFrameH;
constexpr size_t kBlockRowPixels = 639;  // 213 samples in blocks of 3
constexpr uint32_t kNormalLim = 7999;    // the normal view's table: depths 1 to 7999, then white
constexpr size_t kShownEntries = kNormalLim + 1;
constexpr size_t kClampedEntries = 16384;
constexpr size_t kShiftedEntries = 1024;
constexpr size_t kByteEntries = 256;
constexpr uint32_t kFirstKeptByte = 100;  // a table of 100 entries: later samples keep pixels

// The buffers, in order, as bytes of one block; all sizes multiples of 4.
constexpr size_t kSmallBytes = kSmallSamples * 2;
constexpr size_t kWordBytes = kFrameSamples * 2;
constexpr size_t kByteBytes = kFrameSamples;
constexpr size_t kOutBytes = kFrameSamples * 3;
constexpr size_t kTableBytes =
    (kShownEntries + kClampedEntries + kShiftedEntries + 2 * kByteEntries) * sizeof(uint32_t);
constexpr size_t kBlockBytes = kSmallBytes + kWordBytes + kByteBytes + kOutBytes + kTableBytes;

// Depth in millimetres at (x, y) of a w x h view, seed the noise's state.
uint16_t SceneDepth(size_t col, size_t row, size_t width, size_t height, uint32_t& seed) {
    const auto x = static_cast<int>(col);
    const auto y = static_cast<int>(row);
    const auto w = static_cast<int>(width);
    const auto h = static_cast<int>(height);
    seed = seed * 1664525u + 1013904223u;
    if ((seed >> 16) % 40 == 0) {
        return 0;  // no measurement
    }
    int d = 3200 - 1500 * x / w;  // back wall, turned a little
    if (20 * y > 13 * h) {
        d = std::min(d, 1200 + 6000 * (h - y) / h);  // floor, closer towards the bottom
    }
    const int hx = 4 * (2 * x - w) / w;  // -4 .. 4 across the view
    const int hy = 4 * (2 * y - h) / h;
    if (hx * hx + hy * hy < 4) {
        d = 650 + 80 * hy;  // a hand
    }
    return static_cast<uint16_t>(d + static_cast<int>((seed >> 8) & 7) - 4);
}

uint32_t SomeColour(size_t k) {
    return static_cast<uint32_t>(k * 0x00030507u) & 0x00FFFFFFu;
}

}  // namespace

CColourTrial::CColourTrial() : m_pBlock(static_cast<uint8_t*>(ZeroAlloc(kBlockBytes))) {
    if (m_pBlock == nullptr) {
        return;
    }
    uint8_t* at = m_pBlock;
    const auto take = [&at](size_t bytes) {
        uint8_t* p = at;
        at += bytes;
        return p;
    };
    m_pSmall = reinterpret_cast<uint16_t*>(take(kSmallBytes));
    uint8_t* words = take(kWordBytes);
    uint8_t* bytes = take(kByteBytes);
    m_pOut = take(kOutBytes);
    auto* shown = reinterpret_cast<uint32_t*>(take(kShownEntries * sizeof(uint32_t)));
    auto* clamped = reinterpret_cast<uint32_t*>(take(kClampedEntries * sizeof(uint32_t)));
    auto* shifted = reinterpret_cast<uint32_t*>(take(kShiftedEntries * sizeof(uint32_t)));
    auto* byteColours = reinterpret_cast<uint32_t*>(take(kByteEntries * sizeof(uint32_t)));
    auto* keeping = reinterpret_cast<uint32_t*>(take(kByteEntries * sizeof(uint32_t)));

    uint32_t seed = 7;
    for (size_t y = 0; y < kSmallH; ++y) {
        for (size_t x = 0; x < kSmallW; ++x) {
            m_pSmall[kSmallW * y + x] = SceneDepth(x, y, kSmallW, kSmallH, seed);
        }
    }
    for (size_t y = 0; y < kFrameH; ++y) {
        for (size_t x = 0; x < kFrameW; ++x) {
            const size_t p = kFrameW * y + x;
            const uint16_t d = SceneDepth(x, y, kFrameW, kFrameH, seed);
            std::memcpy(words + 2 * p, &d, 2);  // little-endian, as the camera gives them
            bytes[p] = static_cast<uint8_t>(d == 0 ? 0 : std::clamp((d - 300) / 20, 2, 255));
        }
    }
    for (size_t k = 0; k < kShownEntries; ++k) {
        shown[k] = SomeColour(k);
    }
    for (size_t k = 0; k < kClampedEntries; ++k) {
        clamped[k] = SomeColour(k);
    }
    for (size_t k = 0; k < kShiftedEntries; ++k) {
        shifted[k] = SomeColour(k);
    }
    for (size_t k = 0; k < kByteEntries; ++k) {
        byteColours[k] = SomeColour(k);
        keeping[k] = k < kFirstKeptByte ? SomeColour(k) : kKeepColour;
    }
    // The output's pages are touched once here, not in the first form's first run.
    std::memset(m_pOut, 0x80, kOutBytes);

    m_pWords = words;
    m_pBytes = bytes;
    m_pShown = shown;
    m_pClamped = clamped;
    m_pShifted = shifted;
    m_pByteColours = byteColours;
    m_pKeepingColours = keeping;
}

CColourTrial::~CColourTrial() {
    ZeroFree(m_pBlock);
}

void CColourTrial::Run(const ColourKernels& forms, ColourKernel kernel) {
    if (!Ok()) {
        return;
    }
    switch (kernel) {
        case ColourKernel::kDepthRow:
            for (size_t y = 0; y < kSmallH; ++y) {
                forms.depthRow(m_pOut + 3 * kSmallW * y, m_pSmall + kSmallW * y, kSmallW, m_pShown,
                               kNormalLim);
            }
            return;
        case ColourKernel::kDepthPairRows:
            for (size_t y = 0; y < kSmallH; ++y) {
                uint8_t* row = m_pOut + 3 * kFrameW * 2 * y;
                forms.depthPairRows(row, row + 3 * kFrameW, m_pSmall + kSmallW * y, kFrameW,
                                    m_pShown, kNormalLim);
            }
            return;
        case ColourKernel::kDepthBlockRow:
            // The first row of each block row: the others are copies.
            for (size_t y = 0; y < kFrameH / 3; ++y) {
                forms.depthBlockRow(m_pOut + 3 * kFrameW * 3 * y, m_pSmall + kSmallW * y,
                                    kBlockRowPixels, 3, m_pShown, kNormalLim);
            }
            return;
        case ColourKernel::kWordsClamped:
            forms.wordsClamped(m_pOut, m_pWords, kFrameSamples, m_pClamped);
            return;
        case ColourKernel::kWordsShifted:
            forms.wordsShifted(m_pOut, m_pWords, kFrameSamples, m_pShifted);
            return;
        case ColourKernel::kBytes:
            forms.bytes(m_pOut, m_pBytes, kFrameSamples, m_pByteColours);
            return;
        case ColourKernel::kBytesKeeping:
            forms.bytesKeeping(m_pOut, m_pBytes, kFrameSamples, m_pKeepingColours);
            return;
    }
}
