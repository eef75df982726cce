// Part of the client image as the window system wants it: 32-bit pixels 0xAARRGGBB (the layout
// of a 32-bit device-independent bitmap and of the toolkit's 32-bit images), converted for the
// rectangle a window repaints and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/DrawContext.h"
#include "platform/WinTypes.h"

// rc clipped to the image; all zero when nothing of it lies inside.
RECT ClipToImage(const CClientImage& image, const RECT& rc);

// Copies the pixels of image inside rc to dst: pixel (x, y) goes to
// dst[(y - rc.top) * dstStride + (x - rc.left)], red, green and blue in the low three bytes and
// alpha in the top one. rc must lie within the image (ClipToImage); otherwise nothing is copied.
void CopyAs32(const CClientImage& image, const RECT& rc, uint8_t alpha, uint32_t* dst,
              size_t dstStride);
