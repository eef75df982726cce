/*
 * Finds where a frame keeps the answer for one image kind, by following the member pointers of
 * that kind's row in the layout table. A compile-time check fixes the table's order and shape, so
 * the lookups index it and dereference its pointers untested.
 */
#include "recording/RecLayout.h"

namespace rec {

namespace {

constexpr bool KindsInOrder() {
    for (size_t i = 0; i < kImageLayouts.size(); ++i) {
        const ImageLayout& k = kImageLayouts[i];
        // The two null tests are equal when both pointers are set or both are null, so exactly one
        // must be set.
        if (static_cast<size_t>(k.eKind) != i || (k.pBuffer == nullptr) == (k.pSmall == nullptr)) {
            return false;
        }
    }
    return true;
}
// LayoutOf indexes the table by kind, and each kind is either a buffer or a small image.
static_assert(KindsInOrder());

}  // namespace

DescribedImage Describe(const FrameRecord& frame, EImageKind kind) {
    const ImageLayout& k = LayoutOf(kind);
    DescribedImage d;
    if (k.pBuffer != nullptr) {
        const BufferAnswer& b = frame.*k.pBuffer;
        d.bImage = b.bCalled && HeaderPixels(b.header, &d.nWidth, &d.nHeight, &d.eFormat);
    } else {
        const SmallAnswer& s = frame.*k.pSmall;
        d.bImage = s.bCalled && !s.bNull;
        d.nWidth = s.nWidth;
        d.nHeight = s.nHeight;
        d.eFormat = k.eSmallFormat;
    }
    return d;
}

const std::string& ImageFile(const FrameRecord& frame, EImageKind kind) {
    static const std::string s_none;
    const ImageLayout& k = LayoutOf(kind);
    if (k.pBuffer != nullptr) {
        return (frame.*k.pBuffer).png;
    }
    const SmallAnswer& s = frame.*k.pSmall;
    return s.bNull ? s_none : s.png;
}

// Unlike the const overload, this gives the stored name even when bNull is set.
std::string& ImageFile(FrameRecord& frame, EImageKind kind) {
    const ImageLayout& k = LayoutOf(kind);
    return k.pBuffer != nullptr ? (frame.*k.pBuffer).png : (frame.*k.pSmall).png;
}

}  // namespace rec
