// zolvplay: a recording shown as the viewer showed it, in a window of its own or, with
// --snapshot, as a picture of one frame's view written without any window. It loads no camera
// library.
// Exit status: 0 done, 1 the folder cannot be played or the picture cannot be written,
// 2 wrong usage.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/App.h"
#include "platform/DrawContext.h"
#include "system/Arguments.h"
#include "zolvplay/FramePlayer.h"
#include "zolvplay/FrameSource.h"
#include "zolvplay/PlayCommand.h"
#include "zolvplay/PlayerDialog.h"
#include "zolvplay/Snapshot.h"

#if defined(ZOLV_PLAYER_WINDOW)
#if defined(_WIN32)
#include "platform/win32/Win32Platform.h"
using CNativePlatform = CWin32Platform;
#else
#include "platform/qt/QtPlatform.h"
using CNativePlatform = CQtPlatform;
#endif
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBad = 1;
constexpr int kExitUsage = 2;
constexpr int kViewWidth = 640;
constexpr int kViewHeight = 480;

// Returns the exit status as well as printing, so a caller can report and leave in one return
// statement; Fail works the same way with status 1.
int Usage(const std::string& why) {
    std::fprintf(stderr, "zolvplay: %s\n(zolvplay --help tells how to use it)\n", why.c_str());
    return kExitUsage;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "zolvplay: %s\n", why.c_str());
    return kExitBad;
}

// Stops at the first NUL or at N, so an array filled to its last byte without a terminator is not
// read past its end. The view points into the array and is valid only as long as that array is.
template <size_t N>
std::string_view TextOf(const char (&text)[N]) {
    size_t n = 0;
    while (n < N && text[n] != '\0') {
        ++n;
    }
    return std::string_view(text, n);
}

int Snapshot(const PlayCommand& cmd) {
    CFrameSource source;
    std::string err;
    if (!source.Open(cmd.folder, &err)) {
        return Fail(err);
    }
    // Frame numbers count from 0: in a recording of 10 frames, 9 is the last one accepted and 10
    // is refused.
    if (cmd.nFrame >= source.Count()) {
        return Fail(cmd.folder + ": no frame " + std::to_string(cmd.nFrame) +
                    " (the recording holds " + std::to_string(source.Count()) + " frames, 0 to " +
                    std::to_string(source.Count() - 1) + ")");
    }
    CFramePlayer player(source);
    if (!player.Init(&err)) {
        return Fail(err);
    }
    // The same rectangle is the player's drawing area, the image's size and the part written out,
    // so the picture is the whole 640 x 480 image. It has to be set before ShowFrame draws.
    const RECT view{0, 0, kViewWidth, kViewHeight};
    player.View().m_rcView = view;
    CClientImage image(kViewWidth, kViewHeight, COLORREF3{0, 0, 0});
    CDrawContext dc(image);
    FrameLabels labels;
    if (!player.ShowFrame(cmd.nFrame, dc, &labels, &err)) {
        return Fail(err);
    }
    if (!WriteViewPng(image, view, cmd.snapshot, &err)) {
        return Fail(err);
    }
    std::printf("%s: frame %zu of %zu at %.3f s\n", cmd.folder.c_str(), cmd.nFrame, source.Count(),
                source.TimeMs(cmd.nFrame) / 1000.0);
    // The labels as the viewer showed them with this frame.
    if (const OverlayLabels* points = player.Points()) {
        const std::string_view peak = TextOf(points->peakPoint);
        const std::string_view center = TextOf(points->centerPoint);
        // The views need not end in a NUL, so the length goes along as the precision, which printf
        // takes as an int.
        std::printf("Peak Point: %.*s\n", int(peak.size()), peak.data());
        std::printf("Center Point: %.*s\n", int(center.size()), center.data());
    }
    return kExitOk;
}

#if defined(ZOLV_PLAYER_WINDOW)
// Runs the player's window; the process ends when it closes.
class CPlayerApp final : public CWinApp {
public:
    explicit CPlayerApp(const PlayCommand& cmd) : m_cmd(cmd) {}
    // DoModal holds this call until the dialog is finished. The dialog lives on this stack frame,
    // so m_pMainWnd is cleared and the failure flag copied out before it is destroyed.
    bool InitInstance() override {
        CPlayerDlg dlg(m_cmd.folder, m_cmd.nFrame);
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
        m_bFailed = dlg.Failed();
        return false;
    }
    bool Failed() const { return m_bFailed; }

private:
    // A reference, not a copy: the command must outlive the app, as main's local does.
    const PlayCommand& m_cmd;
    bool m_bFailed = false;
};
#endif

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = Utf8Arguments(argc, argv);
    PlayCommand cmd;
    std::string err;
    // Drops the program name in args[0]; with an empty list the offset is 0, which keeps the
    // iterator within range.
    if (!ParsePlayCommand(
            std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()), &cmd,
            &err)) {
        return Usage(err);
    }
    if (cmd.bHelp) {
        std::fputs(kPlayUsage, stdout);
        return kExitOk;
    }
    if (cmd.bVersion) {
        std::printf("zolvplay %s\n", ZOLV_VERSION);
        return kExitOk;
    }
    if (!cmd.snapshot.empty()) {
        return Snapshot(cmd);
    }
#if defined(ZOLV_PLAYER_WINDOW)
    CNativePlatform platform;
    CPlayerApp app(cmd);
    const int status = AfxWinMain(platform, argc, argv);
    // A nonzero status from AfxWinMain wins; if it is 0, a failure recorded by the dialog still
    // turns the exit status into 1.
    return status != 0 ? status : (app.Failed() ? kExitBad : kExitOk);
#else
    return Usage("this build has no window: give --snapshot OUT.png");
#endif
}
