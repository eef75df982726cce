// Pixel queries on a client image, shared by the drawing tests.
#pragma once

#include <set>
#include <utility>

#include "platform/DrawContext.h"

inline bool Same(COLORREF3 a, COLORREF3 b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

using PixelSet = std::set<std::pair<int, int>>;

// Every (x, y) of img whose colour is c.
inline PixelSet PixelsOf(const CClientImage& img, COLORREF3 c) {
    PixelSet s;
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            if (Same(img.GetPixel(x, y), c)) {
                s.insert({x, y});
            }
        }
    }
    return s;
}
