// zolvrec: what a recording holds (info), whether it is whole (check), and its depth frames as
// pictures in the viewer's colours with the tracking as a table (export).
// Exit status: 0 done, 1 the recording is bad or a file could not be written, 2 wrong usage.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "camera/Records.h"
#include "pipeline/Colorize.h"
#include "pipeline/Display.h"
#include "platform/DrawContext.h"
#include "recording/DepthFolder.h"
#include "recording/NewFile.h"
#include "recording/RecFile.h"
#include "recording/RecFormat.h"
#include "recording/RecPng.h"
#include "recording/RecReader.h"
#include "system/Arguments.h"
#include "system/CaughtFailure.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBad = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: zolvrec COMMAND FOLDER [OUTPUT]\n"
    "\n"
    "Commands for a recording made by the zolvEYE recorder:\n"
    "  info FOLDER            frames, duration, frame rate, gaps, dropped frames, the camera\n"
    "                         library's version\n"
    "  check FOLDER           reads every line and image; names the first bad frame and why\n"
    "                         (a folder of plain 16-bit depth PNGs is checked as the stand-in\n"
    "                         plays it)\n"
    "  export FOLDER OUTPUT [--force]\n"
    "                         writes OUTPUT/depth_NNNNNN.png (each frame's depth image in the\n"
    "                         viewer's colours, mirrored as the viewer shows it) and\n"
    "                         OUTPUT/tracking.csv (the tracking record of every frame) into a\n"
    "                         new or empty folder; with --force also into one holding files,\n"
    "                         replacing files of those names (regular files only: a link or\n"
    "                         any other kind of file of such a name stops it, nothing changed)\n"
    "  --help                 this text\n"
    "\n"
    "Exit status: 0 done, 1 the recording is bad or the output cannot be written,\n"
    "2 wrong usage.\n";

int Usage(const char* why) {
    std::fprintf(stderr, "zolvrec: %s\n(zolvrec --help tells how to use it)\n", why);
    return kExitUsage;
}

bool OpenOrSay(rec::CRecording& r, const std::string& folder, bool bDecode) {
    std::string err;
    if (!r.Open(folder, bDecode, &err)) {
        // Empty only when even the line could not be made: memory ran out.
        std::fprintf(stderr, "zolvrec: %s\n", err.empty() ? "out of memory" : err.c_str());
        return false;
    }
    return true;
}

// A folder of plain depth images (what the stand-in also plays) is checked as such.
int CheckDepthFolder(const std::string& folder) {
    rec::CDepthFolder depth;
    std::string err;
    if (!depth.Open(folder, true, &err)) {
        std::fprintf(stderr, "zolvrec: %s\n", err.c_str());
        return kExitBad;
    }
    std::printf("%s: good, %zu depth images of %d x %d (no recording: plain depth images)\n",
                folder.c_str(), depth.Count(), depth.Width(), depth.Height());
    return kExitOk;
}

int Info(const std::string& folder) {
    if (!rec::IsRecordingFolder(folder)) {
        return CheckDepthFolder(folder);
    }
    rec::CRecording r;
    if (!OpenOrSay(r, folder, false)) {
        return kExitBad;
    }
    const std::vector<rec::FrameEntry>& frames = r.Index();
    const rec::SessionRecord& s = r.Session();
    const double duration = (frames.back().fTimeMs - frames.front().fTimeMs) / 1000.0;
    // A gap: a step between frames over twice the typical (median) step, or frames dropped.
    std::vector<double> steps;
    for (size_t i = 1; i < frames.size(); ++i) {
        steps.push_back(frames[i].fTimeMs - frames[i - 1].fTimeMs);
    }
    double median = 0.0;
    if (!steps.empty()) {
        std::vector<double> sorted = steps;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        median = sorted[sorted.size() / 2];
    }
    int gaps = 0;
    double longest = 0.0;
    int64_t dropped = r.DroppedTotal();
    for (size_t i = 0; i < frames.size(); ++i) {
        if (i > 0) {
            const double step = steps[i - 1];
            longest = std::max(longest, step);
            if ((median > 0.0 && step > 2.0 * median) || frames[i].nDroppedBefore > 0) {
                ++gaps;
            }
        }
    }
    if (s.bComplete) {
        dropped = std::max(dropped, s.nDropped);
    }
    std::printf("recording:  %s\n", folder.c_str());
    std::printf("format:     version %d, recorder %s, started %s\n", s.nVersion,
                s.recorderVersion.c_str(), s.started.c_str());
    std::printf("frames:     %zu (numbers %" PRId64 " to %" PRId64 ")\n", frames.size(),
                frames.front().nFrame, frames.back().nFrame);
    std::printf("duration:   %.3f s\n", duration);
    std::printf("rate:       %.2f frames per second\n",
                duration > 0.0 ? double(frames.size() - 1) / duration : 0.0);
    std::printf("gaps:       %d (longest step %.1f ms, typical %.1f ms)\n", gaps, longest, median);
    std::printf("dropped:    %" PRId64 " frames\n", dropped);
    const auto info = s.calls.find("ZOLV_GetDeviceInfo");
    if (info != s.calls.end() && info->second.values.size() == 2) {
        // The library's two ints as it wrote them.
        std::printf("library:    firmware version 0x%04" PRIx32 ", product type %" PRId32 "\n",
                    static_cast<uint32_t>(info->second.values[0]),
                    static_cast<int32_t>(info->second.values[1]));
    } else {
        std::printf("library:    version unknown (no ZOLV_GetDeviceInfo recorded)\n");
    }
    std::printf("maker file: %s\n", s.makerLibrary.c_str());
    if (!s.stopped.empty()) {
        std::printf("stopped:    %s\n", s.stopped.c_str());
    }
    std::printf("ended:      %s\n", s.bComplete
                                        ? "closed by the recorder"
                                        : (r.CutShort() ? "cut short (last line incomplete)"
                                                        : "not closed (the process ended "
                                                          "without unloading the recorder)"));
    return kExitOk;
}

int Check(const std::string& folder) {
    if (!rec::IsRecordingFolder(folder)) {
        return CheckDepthFolder(folder);
    }
    rec::CRecording r;
    if (!OpenOrSay(r, folder, true)) {
        return kExitBad;
    }
    std::printf("%s: good, %zu frames (%" PRId64 " to %" PRId64 ")%s\n", folder.c_str(),
                r.FrameCount(), r.Index().front().nFrame, r.Index().back().nFrame,
                r.CutShort() ? "; it ends in a line cut short, where recording stopped" : "");
    return kExitOk;
}

std::string Csv(float f) {
    if (!std::isfinite(f)) {
        return "";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(f));
    return buf;
}

// The frame's line of tracking.csv: its tracking record's fields, as zolvrec --help names them.
std::string TrackingRow(const rec::FrameRecord& fr) {
    std::string csv;
    const rec::PeakFields p = rec::DecodePeak(fr.peak);
    char line[160];
    std::snprintf(line, sizeof line, "%" PRId64 ",%.3f,%d,%d", fr.nFrame, fr.fTimeMs,
                  fr.bPeak ? fr.nPeakResult : 0, fr.bNear ? fr.nNear : 0);
    csv += line;
    for (int k = 0; k < 2; ++k) {
        csv += "," + std::to_string(p.valid[k]);
        for (int c = 0; c < 3; ++c) {
            csv += "," + Csv(p.peak[k][c]);
        }
        for (int c = 0; c < 3; ++c) {
            csv += "," + Csv(p.center[k][c]);
        }
        for (int c = 0; c < 4; ++c) {
            csv += "," + std::to_string(p.box[k][c]);
        }
        for (int c = 0; c < 4; ++c) {
            csv += "," + std::to_string(p.area[k][c]);
        }
    }
    csv += "," + std::to_string(fr.bObjects ? fr.nObjectsResult : 0) + "\n";
    return csv;
}

// A frame's depth image as the viewer shows it, one pixel per sample: coloured by the normal
// view (ColorizeDepth) and mirrored by the display step (ShowFrameMirrored).
class CDepthPicture {
public:
    CDepthPicture() : m_pSource(AllocFrameBuffer()), m_pShown(AllocFrameBuffer()) {}
    bool Ready() const { return m_pSource != nullptr && m_pShown != nullptr; }

    // The picture of depth (16-bit samples, at most the frame buffer's pixel area).
    const CClientImage& Draw(const rec::Image& depth) {
        m_samples.resize(size_t(depth.width) * size_t(depth.height));
        std::memcpy(m_samples.data(), depth.data.data(), m_samples.size() * 2);
        // One sample per pixel: the colouring's block is the header's width over the image's.
        m_pSource->header.biWidth = depth.width;
        m_pSource->header.biHeight = depth.height;
        PickState pick;
        ColorizeDepth(*m_pSource, *m_pShown, PeakInfo{}, m_samples.data(), depth.width,
                      depth.height, 0, ViewOptions{}, DepthTable{}, pick);
        m_picture = CClientImage(depth.width, depth.height, COLORREF3{255, 255, 255});
        CDrawContext dc(m_picture);
        ShowFrameMirrored(dc, *m_pShown, RECT{0, 0, depth.width, depth.height});
        return m_picture;
    }

private:
    FrameBufferPtr m_pSource;
    FrameBufferPtr m_pShown;
    std::vector<uint16_t> m_samples;
    CClientImage m_picture;
};

int Say(const std::string& line) {
    std::fprintf(stderr, "zolvrec: %s\n", line.c_str());
    return kExitBad;
}

std::string DepthPictureName(int64_t nFrame) {
    char name[64];
    std::snprintf(name, sizeof name, "depth_%06" PRId64 ".png", nFrame);
    return name;
}

// The output folder made ready, or one line and false with nothing changed: a new or empty
// folder; with bForce a folder holding files too, where names the export writes (names) may
// be regular files, which are replaced. Anything else of such a name (a link above all, which
// would lead the writing elsewhere) is refused.
bool PrepareOutput(const std::string& out, const std::vector<std::string>& names, bool bForce) {
    std::string err;
    bool bEmpty = false;
    switch (rec::KindOfName(out, &err)) {
        case rec::ENameKind::Absent:
            if (!rec::MakeFolders(out, &err)) {
                Say(err);
                return false;
            }
            return true;
        case rec::ENameKind::Unknown:
            Say(err);
            return false;
        default:
            break;  // a folder, or the link to one the user named
    }
    if (!rec::FolderIsEmpty(out, &bEmpty, &err)) {
        Say(err);
        return false;
    }
    if (bEmpty) {
        return true;
    }
    if (!bForce) {
        Say(out + " already holds files; export writes into a new or empty folder (--force " +
            "replaces its own depth_NNNNNN.png and tracking.csv there)");
        return false;
    }
    for (const std::string& name : names) {
        const std::string path = rec::JoinPath(out, name);
        const rec::ENameKind kind = rec::KindOfName(path, &err);
        if (kind == rec::ENameKind::Unknown) {
            Say(err);
            return false;
        }
        if (kind != rec::ENameKind::Absent && kind != rec::ENameKind::File) {
            Say(path + " is not a regular file (a link, a folder or the like); nothing replaced");
            return false;
        }
    }
    return true;
}

// Writes a file of the export: a new file; with bForce a regular file of that name is removed
// first (the name itself: a link put there meanwhile is removed, never followed).
bool WriteOutput(const std::string& path, const void* bytes, size_t size, bool bForce,
                 std::string* err) {
    if (bForce && rec::KindOfName(path, err) == rec::ENameKind::File &&
        !rec::RemoveName(path, err)) {
        return false;
    }
    return rec::WriteWholeFile(path, bytes, size, false, err);
}

int Export(const std::string& folder, const std::string& out, bool bForce) {
    rec::CRecording r;
    if (!OpenOrSay(r, folder, true)) {
        return kExitBad;
    }
    // The names the export writes, known before anything is written.
    std::vector<std::string> names{"tracking.csv"};
    {
        rec::FrameRecord fr;
        std::string err;
        for (size_t i = 0; i < r.FrameCount(); ++i) {
            if (!r.ReadFrame(i, &fr, &err)) {
                std::fprintf(stderr, "zolvrec: %s\n", err.c_str());
                return kExitBad;
            }
            if (!fr.small.png.empty()) {
                names.push_back(DepthPictureName(fr.nFrame));
            }
        }
    }
    if (!PrepareOutput(out, names, bForce)) {
        return kExitBad;
    }
    std::string err;
    std::string csv =
        "frame,t_ms,count,near,valid0,peak0_x,peak0_y,peak0_z,center0_x,center0_y,center0_z,"
        "box0_left,box0_top,box0_right,box0_bottom,area0_left,area0_top,area0_right,"
        "area0_bottom,valid1,peak1_x,peak1_y,peak1_z,center1_x,center1_y,center1_z,box1_left,"
        "box1_top,box1_right,box1_bottom,area1_left,area1_top,area1_right,area1_bottom,objects\n";
    rec::FrameRecord fr;
    rec::FrameImages images;
    CDepthPicture picture;
    if (!picture.Ready()) {
        std::fprintf(stderr, "zolvrec: not enough memory for the pictures\n");
        return kExitBad;
    }
    std::vector<uint8_t> png;
    int written = 0;
    for (size_t i = 0; i < r.FrameCount(); ++i) {
        if (!r.ReadFrame(i, &fr, &err) || !r.LoadImages(fr, &images, &err)) {
            std::fprintf(stderr, "zolvrec: %s\n", err.c_str());
            return kExitBad;
        }
        const rec::Image& depth = images.*rec::LayoutOf(rec::EImageKind::Depth).pDecoded;
        if (!depth.data.empty()) {
            const CClientImage& shown = picture.Draw(depth);
            if (!rec::EncodePng(shown.Data(), shown.Width(), shown.Height(),
                                rec::EPixelFormat::Rgb8, true, 6, &png, &err) ||
                !WriteOutput(rec::JoinPath(out, DepthPictureName(fr.nFrame)), png.data(),
                             png.size(), bForce, &err)) {
                std::fprintf(stderr, "zolvrec: %s\n", err.c_str());
                return kExitBad;
            }
            ++written;
        }
        csv += TrackingRow(fr);
    }
    if (!WriteOutput(rec::JoinPath(out, "tracking.csv"), csv.data(), csv.size(), bForce, &err)) {
        std::fprintf(stderr, "zolvrec: %s\n", err.c_str());
        return kExitBad;
    }
    std::printf("%s: %d depth pictures and tracking.csv (%zu frames)\n", out.c_str(), written,
                r.FrameCount());
    return kExitOk;
}

int Run(int argc, char** argv) {
    const std::vector<std::string> args = Utf8Arguments(argc, argv);
    const size_t count = args.size();
    if (count >= 2 && (args[1] == "--help" || args[1] == "-h" || args[1] == "help")) {
        std::fputs(kUsage, stdout);
        return kExitOk;
    }
    if (count < 2) {
        return Usage("no command given");
    }
    const std::string& command = args[1];
    if (command == "info" || command == "check") {
        if (count != 3) {
            return Usage((command + " takes one folder").c_str());
        }
        return command == "info" ? Info(args[2]) : Check(args[2]);
    }
    if (command == "export") {
        std::vector<std::string> folders;
        bool bForce = false;
        for (size_t i = 2; i < count; ++i) {
            if (args[i] == "--force") {
                bForce = true;
            } else {
                folders.push_back(args[i]);
            }
        }
        if (folders.size() != 2) {
            return Usage("export takes a recording's folder and an output folder");
        }
        return Export(folders[0], folders[1], bForce);
    }
    return Usage(("unknown command '" + command + "'").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever escapes (memory that ran out, above all) ends the program as a bad recording
    // does: one line and status 1, never an abort.
    try {
        return Run(argc, argv);
    } catch (...) {
        std::fprintf(stderr, "zolvrec: %s\n", CaughtFailure());
        return kExitBad;
    }
}
