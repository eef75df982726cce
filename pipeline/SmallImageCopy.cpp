#include "pipeline/SmallImageCopy.h"

#include <algorithm>
#include <cstring>

#include "platform/ZeroAlloc.h"

void CSmallImageCopy::Free::operator()(uint16_t* p) const noexcept {
    ZeroFree(p);
}

bool CSmallImageCopy::Allocate() {
    if (m_pSamples == nullptr) {
        m_pSamples.reset(static_cast<uint16_t*>(ZeroAlloc(kCapacity * sizeof(uint16_t))));
    }
    return m_pSamples != nullptr;
}

void CSmallImageCopy::Take(const uint16_t* small, int sw, int sh, FrameSize frame) {
    if (m_pSamples == nullptr || small == nullptr || sw <= 0 || sh <= 0) {
        return;
    }
    const int64_t W = frame.width;
    const int64_t H = frame.height;
    // The display shows nothing of a frame that is empty or larger than a frame buffer.
    if (W <= 0 || H <= 0 || W > int64_t{kCapacity} || H > int64_t{kCapacity} ||
        W * H > int64_t{kCapacity}) {
        return;
    }
    const int64_t s = W / sw;  // the colouring's block size; 0: it coloured nothing
    if (s <= 0) {
        return;
    }
    // Frame row H - 1 shows small row (H - 1) / s: the rows beyond are never shown.
    const int64_t rows = std::min<int64_t>(sh, (H - 1) / s + 1);
    // sw <= W / s and rows <= (H - 1) / s + 1 keep this within W * H; checked all the same.
    const int64_t n = int64_t{sw} * rows;
    if (n > int64_t{kCapacity}) {
        return;
    }
    std::memcpy(m_pSamples.get(), small, static_cast<size_t>(n) * sizeof(uint16_t));
    m_frame = frame;
    m_nScale = static_cast<int>(s);
    m_nWidth = sw;
    m_nRows = static_cast<int>(rows);
}

bool CSmallImageCopy::At(int64_t x, int64_t y, uint16_t* pDepth) const {
    if (m_pSamples == nullptr || x < 0 || y < 0 || x >= m_nWidth || y >= m_nRows) {
        return false;
    }
    *pDepth = m_pSamples[static_cast<size_t>(y * m_nWidth + x)];
    return true;
}
