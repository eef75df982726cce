// One frame of the viewer's per-frame path, run against the fake camera library entries with
// whatever values a misbehaving library might hand back. Shared by the hostile-input tests and
// the frame fuzzer, so both exercise exactly the path the dialog runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "camera/CameraSession.h"
#include "camera/Records.h"
#include "pipeline/FrameState.h"
#include "platform/DrawContext.h"
#include "tests/support/FakeCameraLibrary.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingDialogItems.h"

// Pixels of a display buffer's area: the most small-image samples the viewer may read in one
// frame, whatever size the library claims.
inline constexpr size_t kDisplayAreaPixels = kFramePixelBytes / 3;

// Samples a library can honestly back for a claimed small image: the claimed count, but never
// more than one display area (a library claiming more than that cannot have it, and the
// viewer has no reason to read past it).
size_t BackedSmallSamples(int sw, int sh);

class CHostileFrameRig {
public:
    static constexpr int kClientWidth = 700;
    static constexpr int kClientHeight = 540;
    static constexpr int kViewLeft = 27;
    static constexpr int kViewTop = 32;
    static constexpr COLORREF3 kBackground{1, 2, 3};

    CHostileFrameRig();

    // What ZOLV_GetImage writes into the source buffer: this header, then these pixel bytes
    // from the start of the pixel area (the rest keeps what was there).
    void SetSourceImage(const BITMAPINFOHEADER& header, std::vector<uint8_t> pixels);
    // The small image the library reports: claimed size sw x sh, backed by samples (which may
    // hold fewer than sw * sh). Empty samples make the entry return null.
    void SetSmallImage(int sw, int sh, std::vector<uint16_t> samples);

    // Runs one frame-ready message as the dialog does, labels included.
    void Frame();

    // The display buffer's pixel bytes, to compare before and after a frame.
    std::vector<uint8_t> DisplayPixels() const;

    CFakeCameraLibrary fake;
    FrameState state;
    DepthTable table;
    CClientImage image;
    CDrawContext dc;
    CRecordingDialogItems items;
    CManualClock clock;

private:
    BITMAPINFOHEADER m_srcHeader{};
    std::vector<uint8_t> m_srcPixels;
    bool m_bWriteSource = false;
};
