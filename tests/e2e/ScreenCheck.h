// Reads a screenshot of the view and tells whether it shows a coloured depth scene with the
// tracking overlay drawn over it; compares the ink of a label with text drawn for comparison.
// Used by the end-to-end tests on real screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom, red, green, blue
};

// Binary PPM (P6, maxval 255). False on anything else or a short file.
bool ReadPpm(const std::string& path, RgbImage* pImage);
bool ParsePpm(const std::vector<uint8_t>& bytes, RgbImage* pImage);

struct ScreenFindings {
    int nSaturatedPercent = 0;  // pixels whose channels spread by at least half the scale
    int nDistinctColours = 0;   // different colours among those saturated pixels
    int nRedPixels = 0;         // exactly (255, 0, 0)
    bool bRedBlock = false;     // some 4 x 4 block entirely (255, 0, 0): a filled marker
    int nCyanPixels = 0;        // exactly (0, 255, 255)
    int nLongestCyanRow = 0;    // longest horizontal run of exact cyan: a box edge
    int nLongestCyanColumn = 0;
};

ScreenFindings InspectView(const RgbImage& image);

// The scene is coloured by depth (mostly saturated pixels in many different colours, as a
// depth gradient or sensor noise gives them), and the overlay left a filled red marker and cyan
// box edges.
bool LooksLikeTrackedScene(const ScreenFindings& f);

// The dark pixels of an image: the ink of text drawn on a light face colour.
struct InkMask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;  // 1 where darker than middle grey, rows top to bottom
};

InkMask InkOf(const RgbImage& image);

// The smallest part of the mask that holds all of its ink; 0 x 0 when it holds none.
InkMask TrimInk(const InkMask& mask);

// The same ink in the same arrangement, wherever each lies in its image. No ink is never the
// same as anything: a blank label reads as no text at all.
bool SameInk(const InkMask& a, const InkMask& b);
