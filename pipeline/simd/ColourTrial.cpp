#include "pipeline/simd/ColourTrial.h"

#include <algorithm>
#include <cstring>

#include "platform/ZeroAlloc.h"

namespace {

// A frame's worth of calls cycles through a band of rows an eighth of a frame high: the work of
// a whole frame, on memory the caches hold as they hold the rows of a frame going by. The
// frames are made afresh at every start, and fresh memory costs a page fault per page, which
// on some virtual machines costs more than the timing itself.
constexpr size_t kSmallW = 320;
constexpr size_t kSmallH = 240;
constexpr size_t kFrameW = 640;
constexpr size_t kFrameH = 480;
constexpr size_t kBandRows = kFrameH / 8;  // of the frame; half as many of the small image
constexpr size_t kSmallBandRows = kBandRows / 2;
constexpr size_t kSmallSamples = kSmallW * kSmallBandRows;
constexpr size_t kFrameSamples = kFrameW * kFrameH;
constexpr size_t kBandSamples = kFrameW * kBandRows;
constexpr size_t kBlockRowPixels = 639;  // 213 samples in blocks of 3
constexpr uint32_t kNormalLim = 7999;    // the normal view's table: depths 1 to 7999, then white
constexpr uint32_t kSegmentLim = 1199;   // the segmentation view's, picked at 1200 mm
constexpr size_t kShownEntries = kNormalLim + 1;
constexpr size_t kClampedEntries = 16384;
constexpr size_t kShiftedEntries = 1024;
constexpr size_t kByteEntries = 256;
constexpr uint32_t kFirstKeptByte = 100;  // a table of 100 entries: later samples keep pixels

// The buffers, in order, as bytes of one block; all sizes multiples of 4.
constexpr size_t kSmallBytes = kSmallSamples * 2;
constexpr size_t kWordBytes = kBandSamples * 2;
constexpr size_t kByteBytes = kBandSamples;
constexpr size_t kOutBytes = kBandSamples * 3;
constexpr size_t kTableBytes =
    (kShownEntries + kClampedEntries + kShiftedEntries + 2 * kByteEntries) * sizeof(uint32_t);
constexpr size_t kBlockBytes = kSmallBytes + kWordBytes + kByteBytes + kOutBytes + kTableBytes;

// Every eighth row of the room at 640 x 480, into words (16-bit samples) and bytes (8-bit
// samples as a 256-entry table of 20 mm steps from 300 mm would have them): a back wall turned
// a little, a floor coming closer towards the bottom, a hand in the middle, noise of a few
// millimetres and no measurement (0) at one sample in forty. What depends on one coordinate
// only is worked out once per row or column.
void MakeScene(uint8_t* words, uint8_t* bytes) {
    constexpr int w = static_cast<int>(kFrameW);
    constexpr int h = static_cast<int>(kFrameH);
    int wall[kFrameW];
    bool handColumn[kFrameW];
    for (int x = 0; x < w; ++x) {
        wall[x] = 3200 - 1500 * x / w;
        handColumn[x] = 3 * w / 8 <= x && x < 5 * w / 8;
    }
    uint32_t seed = 7;
    for (size_t r = 0; r < kBandRows; ++r) {
        const int y = static_cast<int>(r * (kFrameH / kBandRows));
        const int floor = 20 * y > 13 * h ? 1200 + 6000 * (h - y) / h : 65535;
        const bool bHandRow = 3 * h / 8 <= y && y < 5 * h / 8;
        const int hand = 650 + 80 * (8 * y - 4 * h) / h;
        const size_t row = kFrameW * r;
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int d = bHandRow && handColumn[x] ? hand : std::min(wall[x], floor);
            d += static_cast<int>((seed >> 8) & 7) - 4;
            if ((seed >> 16) % 40 == 0) {
                d = 0;
            }
            const auto sample = static_cast<uint16_t>(d);
            const size_t p = row + static_cast<size_t>(x);
            std::memcpy(words + 2 * p, &sample, 2);  // little-endian, as the camera gives them
            bytes[p] = static_cast<uint8_t>(d == 0 ? 0 : std::clamp((d - 300) / 20, 2, 255));
        }
    }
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

    MakeScene(words, bytes);
    // The small image is every other sample of every other row, as the camera makes it.
    for (size_t y = 0; y < kSmallBandRows; ++y) {
        for (size_t x = 0; x < kSmallW; ++x) {
            std::memcpy(m_pSmall + kSmallW * y + x, words + 2 * (kFrameW * 2 * y + 2 * x), 2);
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
    // Row y of the frame (or of the small image) is row y mod the band's height.
    const auto out = [this](size_t y) { return m_pOut + 3 * kFrameW * (y % kBandRows); };
    const auto small = [this](size_t y) { return m_pSmall + kSmallW * (y % kSmallBandRows); };
    // The depth views alternate row by row: the normal view's table, and the segmentation
    // view's, past whose end most of the room lies (forms that fill such runs gain there).
    const auto lim = [](size_t y) { return y % 2 == 0 ? kNormalLim : kSegmentLim; };
    switch (kernel) {
        case ColourKernel::kDepthRow:
            for (size_t y = 0; y < kSmallH; ++y) {
                forms.depthRow(out(y), small(y), kSmallW, m_pShown, lim(y));
            }
            return;
        case ColourKernel::kDepthPairRows:
            for (size_t y = 0; y < kSmallH; ++y) {
                uint8_t* row = out(2 * y);
                forms.depthPairRows(row, row + 3 * kFrameW, small(y), kFrameW, m_pShown, lim(y));
            }
            return;
        case ColourKernel::kDepthBlockRow:
            // The first row of each block row: the others are copies.
            for (size_t y = 0; y < kFrameH / 3; ++y) {
                forms.depthBlockRow(out(y), small(y), kBlockRowPixels, 3, m_pShown, lim(y));
            }
            return;
        default:
            break;
    }
    for (size_t band = 0; band < kFrameSamples / kBandSamples; ++band) {
        switch (kernel) {
            case ColourKernel::kWordsClamped:
                forms.wordsClamped(m_pOut, m_pWords, kBandSamples, m_pClamped);
                break;
            case ColourKernel::kWordsShifted:
                forms.wordsShifted(m_pOut, m_pWords, kBandSamples, m_pShifted);
                break;
            case ColourKernel::kBytes:
                forms.bytes(m_pOut, m_pBytes, kBandSamples, m_pByteColours);
                break;
            case ColourKernel::kBytesKeeping:
                forms.bytesKeeping(m_pOut, m_pBytes, kBandSamples, m_pKeepingColours);
                break;
            default:
                return;
        }
    }
}
