/*
 * Turns the argument list into a PlayCommand and holds the help text. ParsePlayCommand walks the
 * arguments once from left to right: options may stand before or after the folder, and the first
 * mistake ends the walk with its message in err. On false, out may be partly filled and is not to
 * be used.
 */
#include "zolvplay/PlayCommand.h"

#include <charconv>
#include <string_view>

const char kPlayUsage[] =
    "usage: zolvplay [--frame N] [--snapshot OUT.png] FOLDER\n"
    "\n"
    "Shows a recording made by the zolvEYE recorder as the viewer showed it live: each frame\n"
    "drawn by the viewer's own colouring, mirrored display and tracking overlay, with the peak\n"
    "trail of the frames before it. Needs no camera library and no environment setting.\n"
    "The window shows the frame paused, with a timeline slider, Play/Pause, a step back (<)\n"
    "and forward (>), the first (|<) and the last frame (>|), the frame's number, the count,\n"
    "its time and the peak and centre labels as the viewer showed them.\n"
    "\n"
    "  --frame N           the frame to show first, counted from 0 (default 0)\n"
    "  --snapshot OUT.png  writes that frame's 640 x 480 view, overlays included, to OUT.png\n"
    "                      (replacing a file there) without opening a window, and prints the\n"
    "                      frame's labels\n"
    "  --help              this text\n"
    "  --version           the program's version\n"
    "\n"
    "Exit status: 0 done, 1 the folder cannot be played (one line names the file and the\n"
    "frame) or the snapshot cannot be written, 2 wrong usage.\n";

namespace {

// Takes decimal digits only. The first character is checked, then from_chars must use up the whole
// text: "12x" stops at the x and fails, and a number too large for size_t comes back as an error
// in ec.
bool ParseFrame(std::string_view text, size_t* out) {
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool ParsePlayCommand(const std::vector<std::string>& args, PlayCommand* out, std::string* err) {
    *out = PlayCommand{};
    // nFrame alone cannot tell a repeat, since "--frame 0" leaves it at its default.
    bool bFrameGiven = false;
    bool bSnapshotGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out->bHelp = true;
            // Returns at once: later arguments go unchecked and folder may be empty, so the caller
            // must look at bHelp and bVersion before using folder.
            return true;
        }
        if (a == "--version") {
            out->bVersion = true;
            return true;
        }
        if (a == "--frame" || a == "--snapshot") {
            if (i + 1 >= args.size()) {
                *err = a + " needs a value";
                return false;
            }
            // The next argument is the value whatever it looks like, and ++i keeps the loop from
            // reading it again as an option or folder.
            const std::string& value = args[++i];
            if (a == "--frame") {
                if (bFrameGiven || !ParseFrame(value, &out->nFrame)) {
                    *err = bFrameGiven
                               ? "--frame given twice"
                               : "--frame takes a frame number from 0, not \"" + value + "\"";
                    return false;
                }
                bFrameGiven = true;
            } else {
                if (bSnapshotGiven || value.empty()) {
                    *err =
                        bSnapshotGiven ? "--snapshot given twice" : "--snapshot needs a file name";
                    return false;
                }
                out->snapshot = value;
                bSnapshotGiven = true;
            }
            continue;
        }
        // A lone "-" is too short for an option and is taken as the folder.
        if (a.size() > 1 && a.front() == '-') {
            *err = "unknown option " + a;
            return false;
        }
        if (!out->folder.empty()) {
            *err = "one folder only (" + out->folder + " and " + a + ")";
            return false;
        }
        out->folder = a;
    }
    if (out->folder.empty()) {
        *err = "no folder given";
        return false;
    }
    return true;
}
