// Software drawing on the dialog's client area: a 24-bit image the window only shows.
// Everything the frame path draws goes through here, so tests can check pixels exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/simd/StretchKernels.h"

struct COLORREF3 {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

// Client-area pixels, rows top to bottom, 3 bytes per pixel in blue, green, red order.
class CClientImage {
public:
    CClientImage() = default;
    CClientImage(int width, int height, COLORREF3 background);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Stride() const { return m_nWidth * 3; }
    uint8_t* Data() { return m_pixels.data(); }
    const uint8_t* Data() const { return m_pixels.data(); }

    // Colour at (x, y); black outside the image.
    COLORREF3 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF3 c);  // ignored outside the image

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<uint8_t> m_pixels;
};

// A 24-bit image to be shown: width x height pixels, 3 bytes each, rows one after another with
// no padding, starting at data; bytes is how much is readable from data.
struct ImageView24 {
    const uint8_t* data;
    size_t bytes;
    int64_t width;
    int64_t height;
};

// Drawing calls on a CClientImage; all clip to the image, nothing outside it is written.
// Rectangles include left/top and exclude right/bottom.
class CDrawContext {
public:
    explicit CDrawContext(CClientImage& image) : m_image(image) {}

    // Plain copy of src (W x H) stretched into dst, mirrored so that view pixel (vx, vy) shows
    // row vy * H / dstHeight, column W - 1 - vx * W / dstWidth. A source that is empty or
    // claims more pixels than it holds draws nothing.
    // Rows take the stretch kernels this processor runs fastest (ActiveStretchKernels()); the
    // second form takes the given ones, every entry set (tests and benchmarks of one path).
    void StretchMirrored(const ImageView24& src, const RECT& dst);
    void StretchMirrored(const ImageView24& src, const RECT& dst, const StretchKernels& kernels);

    void FrameRect(const RECT& rc, COLORREF3 c);  // 1-pixel outline inside rc
    void FillRect(const RECT& rc, COLORREF3 c);
    // Every channel inside rc multiplied by numerator / denominator (0 < n <= d), truncating.
    void ScaleRect(const RECT& rc, int numerator, int denominator);

    // Solid pen; lines are drawn with the selected pen. Returns the previous pen.
    struct Pen {
        int width = 1;
        COLORREF3 color{0, 0, 0};
    };
    Pen SelectPen(const Pen& pen);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);  // draws from the current position, which then moves to (x, y)

    // Union of everything drawn since the last call (empty rect when nothing), so the window
    // repaints only what changed.
    RECT TakeDirtyRect();

    CClientImage& Image() { return m_image; }

private:
    void FillClipped(int64_t left, int64_t top, int64_t right, int64_t bottom, COLORREF3 c);
    void AddDirty(int64_t left, int64_t top, int64_t right, int64_t bottom);

    CClientImage& m_image;
    Pen m_pen{};
    POINT m_ptCurrent{0, 0};
    RECT m_rcDirty{0, 0, 0, 0};
    std::vector<uint32_t> m_colMap;  // byte offset of the source pixel per visible view column
};
