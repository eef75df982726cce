// Runs the viewer's frame path against a camera library and writes down what the viewer showed
// for each frame: the frame's number (ZOLV_GetImage's out value), a hash of the client image
// (view, overlays), a hash of the view's rectangle alone and the label texts. Two runs (live
// through the recorder, then the replay) are compared frame by frame by roundtrip.sh. A camera
// that goes away before the frames are all handled ends it with status 1, as one that is not
// there does.
// Usage: view_probe LIBRARY_DIR FRAMES OUTPUT_FILE
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "camera/CameraApi.h"
#include "camera/CameraSession.h"
#include "camera/Records.h"
#include "pipeline/FrameHandler.h"
#include "platform/Clock.h"
#include "platform/DrawContext.h"
#include "platform/MergingPort.h"
#include "res/Resource.h"
#include "tests/support/DeliveryQueue.h"
#include "tests/support/RecordingDialogItems.h"
#include "ui/DialogFrame.h"

namespace {

int g_nLastOut = -1;
PFN_ZOLV_GetImage g_pfnGetImage = nullptr;

// The library's GetImage, keeping the frame number it reports.
int ZOLV_CALL GetImageKeepingOut(void* buffer, int mode, int a3, int a4, int a5, int* out, int a7,
                                 int a8) {
    const int r = g_pfnGetImage(buffer, mode, a3, a4, a5, out, a7, a8);
    g_nLastOut = out != nullptr ? *out : -1;
    return r;
}

uint64_t Fnv(const uint8_t* p, size_t n, uint64_t h = 1469598103934665603ULL) {
    for (size_t i = 0; i < n; ++i) {
        h = (h ^ p[i]) * 1099511628211ULL;
    }
    return h;
}

// The view's rectangle alone, rows top to bottom, blue first: what the player's snapshot of
// the frame holds (tests/player/view_hash.cpp hashes a snapshot the same way).
uint64_t ViewHash(const CClientImage& image, const RECT& view) {
    uint64_t h = Fnv(nullptr, 0);
    const size_t row = size_t(view.right - view.left) * 3;
    for (int y = view.top; y < view.bottom; ++y) {
        h = Fnv(image.Data() + size_t(y) * size_t(image.Stride()) + size_t(view.left) * 3, row, h);
    }
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: view_probe LIBRARY_DIR FRAMES OUTPUT_FILE\n");
        return 2;
    }
    const int frames = std::atoi(argv[2]);
    // The library's entries with its GetImage watched, opened the way the viewer opens it.
    CameraApi cam;
    CCameraSession session(cam);
    std::string why;
    if (!LoadCameraLibraryFrom(session.Library(), argv[1], &why)) {
        std::fprintf(stderr, "view_probe: no library: %s\n", why.c_str());
        return 1;
    }
    // Every way out unloads the library first: a library left loaded at exit trips
    // LeakSanitizer's scan of its thread-local storage.
    auto failWith = [&session](const char* why) {
        std::fprintf(stderr, "view_probe: %s\n", why);
        UnloadCameraLibrary(session.Library());
        return 1;
    };
    if (g_cam.InitZolvCam == nullptr || g_cam.ZOLV_GetImage == nullptr) {
        return failWith("the library lacks entries");
    }
    cam = g_cam;
    g_pfnGetImage = cam.ZOLV_GetImage;
    cam.ZOLV_GetImage = &GetImageKeepingOut;

    FrameState state;
    for (FrameBufferPtr& fb : state.m_frameBuf) {
        fb = AllocFrameBuffer();
    }
    state.view.m_rcView = RECT{27, 32, 667, 512};
    CClientImage image(700, 540, COLORREF3{1, 2, 3});
    CDrawContext dc(image);
    CRecordingDialogItems items;
    CSteadyClock clock;
    CDeliveryQueue deliveries;
    auto port = std::make_unique<CMergingPort>(WM_FRAME_READY, deliveries.Scheduler());

    FrameBuffer* const pBuf[3] = {state.m_frameBuf[0].get(), state.m_frameBuf[1].get(),
                                  state.m_frameBuf[2].get()};
    switch (session.Open(port->Port(), WM_FRAME_READY, pBuf)) {
        case CameraOpen::kOpened:
            break;
        case CameraOpen::kNoCamera:
            return failWith("no camera connected");
        case CameraOpen::kNoConnection:
        case CameraOpen::kInitFailed:
            return failWith("InitZolvCam failed");
    }
    // The dialog's settings at start (VGA, zoom 50, 2 m), then its Start.
    const CameraSettings settings;
    session.ApplySettings(settings);
    session.Start(settings, clock.GetTickCount());

    std::FILE* out = std::fopen(argv[3], "w");
    if (out == nullptr) {
        session.Disconnect();
        return failWith("cannot write the output file");
    }
    std::setvbuf(out, nullptr, _IOLBF, 0);  // every line out at once: the process may be killed
    // The frame path's time on this thread, library calls included (the recorder's copies).
    double totalUs = 0.0;
    double maxUs = 0.0;
    // When no frame has come for half a second, the library is asked every half second whether
    // its camera is still there (the wait is asked every millisecond).
    int polls = 0;
    auto cameraGone = [&polls, &cam] {
        return ++polls % 500 == 0 && cam.ZOLV_IsCameraConnected != nullptr &&
               cam.ZOLV_IsCameraConnected() == 0;
    };
    for (int handled = 0; handled < frames;) {
        polls = 0;
        if (!deliveries.Take(cameraGone)) {
            std::fclose(out);
            session.Disconnect();
            return failWith("the camera went away");
        }
        if (!port->TakePending()) {
            continue;
        }
        g_nLastOut = -1;
        const auto t0 = std::chrono::steady_clock::now();
        RunFrame(cam, state, session.Table(), dc, items, clock);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count();
        totalUs += us;
        maxUs = std::max(maxUs, us);
        ++handled;
        const uint64_t h = Fnv(image.Data(), size_t(image.Stride()) * size_t(image.Height()));
        std::fprintf(out, "%d %016" PRIx64 " view=%016" PRIx64 " peak=[%s] center=[%s]\n",
                     g_nLastOut, h, ViewHash(image, state.view.m_rcView),
                     items.Text(IDC_PEAK_POINT).c_str(), items.Text(IDC_CENTER_POINT).c_str());
    }
    std::fclose(out);
    std::fprintf(stderr, "view_probe: %d frames, frame path %.0f us on average, %.0f us at most\n",
                 frames, totalUs / frames, maxUs);
    session.Disconnect();
    port.reset();
    UnloadCameraLibrary(session.Library());
    return 0;
}
