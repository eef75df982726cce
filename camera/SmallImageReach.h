// How much of the small depth image (ZOLV_GetSmallImageW) the viewer reads. The viewer's
// colouring (pipeline/Colorize) reads by this rule, and its other reads (the copy kept for the
// depth under the mouse, the segmentation pick) lie within; a library that stands in the
// maker's place and copies the image (the recorder) reads no more than the viewer would, so a
// library whose claimed size exceeds its memory is not over-read there either.
#pragma once

#include <algorithm>
#include <cstdint>

#include "camera/Records.h"

// Samples from the start of a small image of sw x sh that the viewer may read for a frame whose
// source header is frameWidth pixels wide: small pixel (x, y) covers the block of frame pixels
// from row y * s, column x * s (s = frameWidth / sw), and is read while its block starts inside
// the frame buffer's pixel area. 0 when the viewer reads none (a size it cannot use).
inline int64_t SmallImageReach(int frameWidth, int sw, int sh) {
    constexpr auto kArea = static_cast<int64_t>(kFramePixelBytes / 3);
    if (frameWidth <= 0 || sw <= 0 || sh <= 0) {
        return 0;
    }
    const int64_t s = frameWidth / sw;
    if (s <= 0) {
        return 0;
    }
    const int64_t rowArea = s * frameWidth;  // frame pixels from one block row to the next
    // Block rows y with y * rowArea < kArea; every one but the last lies wholly in the area.
    const int64_t rows = std::min<int64_t>(sh, (kArea + rowArea - 1) / rowArea);
    const int64_t last = rows - 1;
    const int64_t lastPixels = std::min<int64_t>(int64_t{sw} * s, kArea - last * rowArea);
    return last * sw + (lastPixels + s - 1) / s;
}
