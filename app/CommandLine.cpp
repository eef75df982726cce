/*
 * Scans the arguments for an informational option and answers it with text on the given stream.
 * The usage is put together from fixed pieces around a description of the library search that is
 * built at run time. A returned status tells the caller to exit with it; an empty result tells it
 * to carry on and start the viewer.
 */
#include "app/CommandLine.h"

#include <string_view>

#include "camera/LibrarySearch.h"
#include "pipeline/simd/DispatchReport.h"

namespace {

// Ends in a blank line because the library search description follows it directly.
constexpr std::string_view kUsageHead =
    "Usage: zolveye [--help | --version]\n"
    "\n"
    "Shows the live depth image of a zolvEYE USB 3D depth camera, coloured by distance and\n"
    "mirrored, with the camera library's tracking results drawn over it. Press Start to start\n"
    "the stream; Exit or Esc ends the viewer. Other arguments are ignored.\n"
    "\n";

constexpr std::string_view kUsageTail =
    "\n"
    "The stand-in camera library that comes with the viewer reads these settings from the\n"
    "environment (the maker's library ignores them):\n"
    "  ZOLVCAM_SCENE      what stands in front of the camera: hand (default), two-hands, empty\n"
    "  ZOLVCAM_FPS        frames per second, 1 to 120 (30)\n"
    "  ZOLVCAM_CONNECTED  0 simulates a computer without a camera\n"
    "  ZOLVCAM_TRACE      1 writes a line for each opening, start, stop and close\n"
    "  ZOLVCAM_PLAYBACK   a recording (or a folder of 16-bit depth PNGs) to play instead\n"
    "  ZOLVCAM_PLAYBACK_UNIT  millimetres per count of such PNGs (1)\n"
    "\n"
    "Options:\n"
    "  --help     show this text and exit\n"
    "  --version  show the version, the processor and the kernels chosen for it, and exit\n"
    "\n";

#if defined(_WIN32)
constexpr std::string_view kManualHint = "The user's guide is README.txt beside the viewer.\n";
#else
constexpr std::string_view kManualHint =
    "The manual: man zolveye. The user's guide: share/doc/zolveye/README.md under the\n"
    "installation prefix (/usr/share/doc/zolveye/README.md for the Debian package).\n";
#endif

// Takes the length from the view, so the text needs no terminating null, and a percent sign in it
// is plain text.
void Write(std::FILE* out, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

std::optional<int> AnswerInformationalArgument(int argc, const char* const* argv, std::FILE* out) {
    if (argv == nullptr) {
        return std::nullopt;
    }
    // Starts at 1 to skip the program name. With "zolveye foo --help --version", foo matches
    // nothing, --help prints the usage and returns 0, and --version is never reached.
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--version") {
            // Adjacent literals are joined at compile time, so ZOLV_VERSION must expand to a
            // string literal.
            Write(out, "zolvEYE viewer " ZOLV_VERSION "\n");
            Write(out, DescribeProcessorAndKernels());
            std::fflush(out);
            return 0;
        }
        if (arg == "--help") {
            Write(out, kUsageHead);
            Write(out, DescribeCameraLibrarySearch());
            Write(out, kUsageTail);
            Write(out, kManualHint);
            std::fflush(out);
            return 0;
        }
    }
    return std::nullopt;
}
