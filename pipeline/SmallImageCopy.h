// The last frame's small depth image, kept past the frame: the library's pointer is valid only
// while the frame is handled, and the depth under the mouse is asked for between frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "camera/Records.h"

class CSmallImageCopy {
public:
    // One sample per pixel of the largest frame a frame buffer can show: no small image the
    // view can show has more.
    static constexpr size_t kCapacity = kFramePixelBytes / 3;

    // Makes the one buffer every frame reuses; false when the memory cannot be had (nothing is
    // ever copied then).
    bool Allocate();
    bool IsAllocated() const { return m_pSamples != nullptr; }

    // Once per frame, after the colouring: copies the part of small (sw x sh samples, as the
    // library claims them) that the shown frame of frame.width x frame.height pixels can show,
    // at the block size the colouring uses (frame.width / sw). Reads no more than the library
    // claimed and writes no more than the buffer holds. A frame whose small image or size the
    // colouring could not use leaves the previous copy as it was, as the view keeps its picture.
    void Take(const uint16_t* small, int sw, int sh, FrameSize frame);

    // Whether a copy was taken since the buffer was made.
    bool HasImage() const { return m_nRows > 0; }
    // The display frame the copy belongs to: its width and height in pixels.
    FrameSize Frame() const { return m_frame; }
    // Frame pixels per small-image pixel, in each direction.
    int Scale() const { return m_nScale; }
    // Small-image columns and the rows that were copied (at most those the frame shows).
    int Width() const { return m_nWidth; }
    int Rows() const { return m_nRows; }

    // The sample at small-image column x, row y; false outside what was copied.
    bool At(int64_t x, int64_t y, uint16_t* pDepth) const;

private:
    struct Free {
        void operator()(uint16_t* p) const noexcept;
    };

    std::unique_ptr<uint16_t[], Free> m_pSamples;
    FrameSize m_frame{0, 0};
    int m_nScale = 0;
    int m_nWidth = 0;
    int m_nRows = 0;
};
