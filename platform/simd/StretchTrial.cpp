#include "platform/simd/StretchTrial.h"

#include <cstring>

#include "platform/ZeroAlloc.h"

namespace {

constexpr size_t kViewW = 640;
constexpr size_t kViewH = 480;
constexpr size_t kFrameBytes = kViewW * kViewH * 3;
constexpr size_t kMapBytes = kViewW * sizeof(uint32_t);

}  // namespace

CStretchTrial::CStretchTrial()
    : m_pBlock(static_cast<uint8_t*>(ZeroAlloc(2 * kFrameBytes + kMapBytes))) {
    if (m_pBlock == nullptr) {
        return;
    }
    uint8_t* source = m_pBlock;
    m_pOut = m_pBlock + kFrameBytes;
    auto* map = reinterpret_cast<uint32_t*>(m_pBlock + 2 * kFrameBytes);
    for (size_t i = 0; i < kFrameBytes; ++i) {
        source[i] = static_cast<uint8_t>(i * 7 + (i >> 10));
    }
    // The output's pages are touched once here, not in the first form's first run.
    std::memset(m_pOut, 0x80, kFrameBytes);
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
    switch (kernel) {
        case StretchKernel::kReverse:
            for (size_t y = 0; y < kViewH; ++y) {
                forms.reverse(m_pOut + 3 * kViewW * y, m_pSource + 3 * kViewW * y, kViewW);
            }
            return;
        case StretchKernel::kReversePairs:
            for (size_t y = 0; y < kViewH / 2; ++y) {
                forms.reversePairs(m_pOut + 3 * kViewW * 2 * y, m_pSource + 3 * (kViewW / 2) * y,
                                   kViewW);
            }
            return;
        case StretchKernel::kMapped:
            for (size_t y = 0; y < kViewH; ++y) {
                const uint8_t* row = m_pSource + 3 * kViewW * y;
                forms.mapped(m_pOut + 3 * kViewW * y, row, 3 * kViewW, m_pMap, kViewW);
            }
            return;
    }
}
