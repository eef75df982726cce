// Usage: e2e_screen_check VIEW.ppm
//   Prints what it found in the view and exits 0 when it shows the tracked, coloured scene.
// Windows only:
//   e2e_screen_check --read CROP.ppm TEXT...
//   e2e_screen_check --read-number CROP.ppm LOW HIGH
//   Prints the one TEXT (or number from LOW to HIGH) whose ink, drawn in the viewer's dialog
//   font, is exactly the ink of CROP (a label or a button of the running viewer), and exits 0;
//   exits 1 when none is.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/ScreenCheck.h"
#if defined(_WIN32)
#include "tests/e2e/DialogText.h"
#endif

namespace {

int CheckView(const char* path) {
    RgbImage image;
    if (!ReadPpm(path, &image)) {
        std::fprintf(stderr, "cannot read %s as a binary PPM\n", path);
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

#if defined(_WIN32)

bool ParseNumber(const char* s, long* pValue) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (end == s || *end != '\0' || errno != 0 || v < 0 || v > 1000000) {
        return false;
    }
    *pValue = v;
    return true;
}

int ReadCrop(const char* path, const std::vector<std::string>& candidates) {
    RgbImage crop;
    if (!ReadPpm(path, &crop)) {
        std::fprintf(stderr, "cannot read %s as a binary PPM\n", path);
        return 2;
    }
    const InkMask ink = TrimInk(InkOf(crop));
    if (ink.width == 0) {
        std::fprintf(stderr, "%s holds no ink\n", path);
        return 1;
    }
    // The font of the viewer's dialog template (ui/MainTemplate.cpp).
    CDialogTextRenderer renderer(L"MS Shell Dlg", 8);
    if (!renderer.IsReady()) {
        std::fprintf(stderr, "cannot draw text for comparison\n");
        return 2;
    }
    RgbImage drawn;
    for (const std::string& text : candidates) {
        if (renderer.Render(text, &drawn) && SameInk(ink, InkOf(drawn))) {
            std::printf("%s\n", text.c_str());
            return 0;
        }
    }
    std::fprintf(stderr, "the ink of %s (%dx%d) is none of the %zu texts\n", path, ink.width,
                 ink.height, candidates.size());
    return 1;
}

#endif

void Usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s VIEW.ppm\n"
                 "       %s --read CROP.ppm TEXT...            (Windows)\n"
                 "       %s --read-number CROP.ppm LOW HIGH    (Windows)\n",
                 self, self, self);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1][0] != '-') {
        return CheckView(argv[1]);
    }
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--read" || mode == "--read-number") {
#if defined(_WIN32)
        std::vector<std::string> candidates;
        if (mode == "--read" && argc >= 4) {
            candidates.assign(argv + 3, argv + argc);
        } else if (mode == "--read-number" && argc == 5) {
            long low = 0;
            long high = 0;
            if (!ParseNumber(argv[3], &low) || !ParseNumber(argv[4], &high) || low > high ||
                high - low > 100000) {
                Usage(argv[0]);
                return 2;
            }
            for (long n = low; n <= high; ++n) {
                candidates.push_back(std::to_string(n));
            }
        } else {
            Usage(argv[0]);
            return 2;
        }
        return ReadCrop(argv[2], candidates);
#else
        std::fprintf(stderr, "%s: reading by ink needs Windows' own text drawing\n", argv[0]);
        return 2;
#endif
    }
    Usage(argc > 0 ? argv[0] : "e2e_screen_check");
    return 2;
}
