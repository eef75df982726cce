#include "platform/simd/StretchTrial.h"

#include <cstring>

#include "platform/ZeroAlloc.h"

namespace {

// A frame's worth of rows cycles through a band an eighth of a frame high: the work of a whole
// frame, without the page faults of two fresh frames' memory at every start.
constexpr size_t kViewW = 640;
constexpr size_t kViewH = 480;
constexpr size_t kBandRows = kViewH / 8;
constexpr size_t kRowBytes = kViewW * 3;
constexpr size_t kBandBytes = kRowBytes * kBandRows;
constexpr size_t kMapBytes = kViewW * sizeof(uint32_t);

}  // namespace

CStretchTrial::CStretchTrial()
    : m_pBlock(static_cast<uint8_t*>(ZeroAlloc(2 * kBandBytes + kMapBytes))) {
    if (m_pBlock == nullptr) {
        return;
    }
    uint8_t* source = m_pBlock;
    m_pOut = m_pBlock + kBandBytes;
    auto* map = reinterpret_cast<uint32_t*>(m_pBlock + 2 * kBandBytes);
    for (size_t i = 0; i < kBandBytes; ++i) {
        source[i] = static_cast<uint8_t>(i * 7 + (i >> 10));
    }
    // The output's pages are touched once here, not in the first form's first run.
    std::memset(m_pOut, 0x80, kBandBytes);
    // A view 3/2 the picture's width, mirrored: column k shows pixel (kViewW - 1 - k) * 2 / 3
    // of a 427-pixel row.
    for (size_t k = 0; k < kViewW; ++k) {
        map[k] = static_cast<uint32_t>(3 * ((kViewW - 1 - k) * 2 / 3));
    }
    m_pSource = source;
    m_pMap = map;
}

CStretchTrial::~CStretchTrial() {
    ZeroFree(m_pBlock);
}

void CStretchTrial::Run(const StretchKernels& forms, StretchKernel kernel) {
    if (!Ok()) {
        return;
    }
    // Row y of the view (or of the picture) is row y mod the band's height.
    const auto out = [this](size_t y) { return m_pOut + kRowBytes * (y % kBandRows); };
    const auto source = [this](size_t y) { return m_pSource + kRowBytes * (y % kBandRows); };
    switch (kernel) {
        case StretchKernel::kReverse:
            for (size_t y = 0; y < kViewH; ++y) {
                forms.reverse(out(y), source(y), kViewW);
            }
            return;
        case StretchKernel::kReversePairs:
            // A 320-pixel picture row doubled; the second row of each pair is a copy.
            for (size_t y = 0; y < kViewH / 2; ++y) {
                forms.reversePairs(out(2 * y), source(y), kViewW);
            }
            return;
        case StretchKernel::kMapped:
            for (size_t y = 0; y < kViewH; ++y) {
                forms.mapped(out(y), source(y), kRowBytes, m_pMap, kViewW);
            }
            return;
    }
}
