// Usage: e2e_screen_check VIEW.ppm
// Prints what it found in the view and exits 0 when it shows the tracked, coloured scene.
#include <cstdio>

#include "tests/e2e/ScreenCheck.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s VIEW.ppm\n", argv[0]);
        return 2;
    }
    RgbImage image;
    if (!ReadPpm(argv[1], &image)) {
        std::fprintf(stderr, "cannot read %s as a binary PPM\n", argv[1]);
        return 2;
    }
    const ScreenFindings f = InspectView(image);
    std::printf(
        "view %dx%d: saturated %d%% in %d colours, red %d (4x4 block: %s), cyan %d "
        "(longest row %d, column %d)\n",
        image.width, image.height, f.nSaturatedPercent, f.nDistinctColours, f.nRedPixels,
        f.bRedBlock ? "yes" : "no", f.nCyanPixels, f.nLongestCyanRow, f.nLongestCyanColumn);
    return LooksLikeTrackedScene(f) ? 0 : 1;
}
