// libFuzzer harness of the display step alone: the mirrored stretch of a source image of any
// claimed shape into any view rectangle of a small client image (layout in FrameInput.h),
// either through ShowFrameMirrored and the display buffer or straight through StretchMirrored
// on an image of exactly the readable bytes it claims. Every pixel of the client image is then
// compared with what the stretch documents: the source pixel the view maps it to inside the
// visible part of the view, the untouched background everywhere else.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "camera/Records.h"
#include "fuzz/FrameInput.h"
#include "fuzz/FuzzPaths.h"
#include "fuzz/ReusedBuffers.h"
#include "pipeline/Display.h"
#include "platform/DrawContext.h"

namespace {

// Not the view's real size: a small image keeps each input cheap, odd sides leave remainders
// in every row loop, and 293 columns are enough for the widest vector blocks (64 pixels) to
// run several times in a row.
constexpr int kImageWidth = 293;
constexpr int kImageHeight = 67;
constexpr COLORREF3 kBackground{1, 2, 3};

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

// Pixel p of a source holds the number p in its three bytes, so a pixel taken from anywhere
// else, or from a place that is not a pixel boundary, shows as wrong.
void FillPixelNumbers(uint8_t* out, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        out[i] = uint8_t((i / 3) >> (8 * (i % 3)));
    }
}

struct CStretchBuffers {
    CClientImage image{kImageWidth, kImageHeight, kBackground};
    CDrawContext dc{image};
    std::vector<uint8_t> background;
    CTightArena source{kFramePixelBytes};
    FrameBufferPtr display = AllocFrameBuffer();

    CStretchBuffers() {
        background.assign(image.Data(), image.Data() + size_t(image.Stride()) * kImageHeight);
        // Written once: the stretch only reads its source.
        FillPixelNumbers(source.Place(source.Capacity()), source.Capacity());
        source.Place(0);
        FillPixelNumbers(display->pixels, kFramePixelBytes);
    }
};

CStretchBuffers& Buffers() {
    static CStretchBuffers* p = new CStretchBuffers();  // kept for the whole process
    return *p;
}

// What the stretch must draw for this source and view, in client pixels; empty when nothing.
struct Expected {
    RECT visible{0, 0, 0, 0};
    bool bDrawn = false;
};

Expected Predict(const ImageView24& src, const RECT& dst) {
    Expected e;
    const int64_t maxPixels = int64_t(std::min<uint64_t>(src.bytes, uint64_t{1} << 40) / 3);
    if (src.data == nullptr || src.width <= 0 || src.height <= 0 || src.width > maxPixels ||
        src.height > maxPixels || src.width * src.height > maxPixels) {
        return e;
    }
    if (int64_t(dst.right) - dst.left <= 0 || int64_t(dst.bottom) - dst.top <= 0) {
        return e;
    }
    const RECT v{std::max<LONG>(dst.left, 0), std::max<LONG>(dst.top, 0),
                 std::min<LONG>(dst.right, kImageWidth), std::min<LONG>(dst.bottom, kImageHeight)};
    if (v.right <= v.left || v.bottom <= v.top) {
        return e;
    }
    e.visible = v;
    e.bDrawn = true;
    return e;
}

// Every client pixel against the prediction, then the background restored where it was drawn.
void CheckAndRestore(CStretchBuffers& b, const ImageView24& src, const RECT& dst,
                     const Expected& e) {
    const RECT dirty = b.dc.TakeDirtyRect();
    const RECT none{0, 0, 0, 0};
    const RECT& want = e.bDrawn ? e.visible : none;
    Check(dirty.left == want.left && dirty.top == want.top && dirty.right == want.right &&
          dirty.bottom == want.bottom);

    const size_t stride = size_t(b.image.Stride());
    uint8_t* image = b.image.Data();
    const uint8_t* background = b.background.data();
    if (!e.bDrawn) {
        Check(std::memcmp(image, background, stride * kImageHeight) == 0);
        return;
    }
    const RECT& v = e.visible;
    const size_t left = size_t(v.left) * 3;
    const size_t right = size_t(v.right) * 3;
    Check(std::memcmp(image, background, stride * size_t(v.top)) == 0);
    const size_t below = stride * size_t(v.bottom);
    Check(std::memcmp(image + below, background + below, stride * kImageHeight - below) == 0);
    const int64_t dstW = int64_t(dst.right) - dst.left;
    const int64_t dstH = int64_t(dst.bottom) - dst.top;
    for (int64_t y = v.top; y < v.bottom; ++y) {
        uint8_t* row = image + size_t(y) * stride;
        const uint8_t* was = background + size_t(y) * stride;
        Check(std::memcmp(row, was, left) == 0);
        Check(std::memcmp(row + right, was + right, stride - right) == 0);
        const int64_t srcRow = (y - dst.top) * src.height / dstH;
        for (int64_t x = v.left; x < v.right; ++x) {
            const int64_t srcCol = src.width - 1 - (x - dst.left) * src.width / dstW;
            const uint8_t* p = src.data + size_t(srcRow * src.width + srcCol) * 3;
            const uint8_t* q = row + size_t(x) * 3;
            Check(q[0] == p[0] && q[1] == p[1] && q[2] == p[2]);
        }
        std::memcpy(row + left, was + left, right - left);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Check(Buffers().display != nullptr);
    if (!CTightArena::Guarded()) {
        std::fprintf(stderr, "stretch_fuzz: no AddressSanitizer, reads past a claim go unseen\n");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CStretchBuffers& b = Buffers();
    CFrameInputReader in(data, size);
    const uint8_t mode = in.Get<uint8_t>();
    const uint16_t bitCount = in.Get<uint16_t>();
    const int32_t width = in.Get<int32_t>();
    const int32_t height = in.Get<int32_t>();
    const uint32_t byteCount = in.Get<uint32_t>();
    const int8_t delta = in.Get<int8_t>();
    RECT dst;
    dst.left = in.Get<int32_t>();
    dst.top = in.Get<int32_t>();
    dst.right = in.Get<int32_t>();
    dst.bottom = in.Get<int32_t>();
    const StretchKernels& kernels = FuzzStretchKernels(mode >> 3);

    if ((mode & 1) != 0) {
        FrameBuffer& fb = *b.display;
        fb.header.biWidth = width;
        fb.header.biHeight = height;
        fb.header.biBitCount = bitCount;
        ShowFrameMirrored(b.dc, fb, dst, kernels);
        const ImageView24 src{bitCount == 24 ? fb.pixels : nullptr, kFramePixelBytes, width,
                              height};
        CheckAndRestore(b, src, dst, Predict(src, dst));
        return 0;
    }

    const size_t capacity = b.source.Capacity();
    size_t bytes = byteCount % (capacity + 1);
    // Sides beyond the capacity cannot be exact; bounding them first keeps the product small.
    if ((mode & 4) != 0 && width > 0 && height > 0 && size_t(width) <= capacity &&
        size_t(height) <= capacity) {
        const int64_t tight = 3 * int64_t{width} * int64_t{height} + delta;
        if (tight >= 0 && uint64_t(tight) <= capacity) {
            bytes = size_t(tight);
        }
    }
    const uint8_t* pixels = (mode & 2) != 0 ? nullptr : b.source.Place(bytes);
    const ImageView24 src{pixels, bytes, width, height};
    b.dc.StretchMirrored(src, dst, kernels);
    CheckAndRestore(b, src, dst, Predict(src, dst));
    return 0;
}
