/*
 * Builds a synthetic recording on disk whose contents follow from the frame number.
 * WriteTestRecording makes the folder, then for each frame stores two 16-bit depth images and adds
 * a JSON line to a string, and writes the session and frames files last. The record functions
 * depend on nothing but their argument, so the writer and the tests call the same ones and a test
 * can work out what it should see without reading the folder. A failed step gives back an empty
 * string.
 */
#include "tests/player/TestRecording.h"

#include <cstring>
#include <string>
#include <vector>

#include "recording/RecFile.h"
#include "recording/RecFormat.h"
#include "recording/RecNaming.h"
#include "recording/RecPng.h"
#include "tests/support/TestSystem.h"

namespace {

template <typename T>
void PutBytes(rec::PeakBytes& bytes, const T& value) {
    // The copy takes sizeof value bytes, so a differing size would overrun the array or leave part
    // of it unset; this stops the build instead.
    static_assert(sizeof(T) == sizeof(rec::PeakBytes));
    std::memcpy(bytes.data(), &value, sizeof value);
}

bool WritePng(const std::string& folder, const std::string& name, const std::vector<uint16_t>& px,
              int w, int h) {
    std::vector<uint8_t> png;
    std::string err;
    return rec::EncodePng(reinterpret_cast<const uint8_t*>(px.data()), w, h,
                          rec::EPixelFormat::Gray16, false, 1, &png, &err) &&
           rec::WriteWholeFile(rec::JoinPath(folder, name), png.data(), png.size(), false, &err);
}

rec::FrameRecord MakeFrame(int i) {
    rec::FrameRecord fr;
    fr.nFrame = i;
    // Recorded time starts at 1000 ms, not 0, so a reader has to subtract the first frame's: frame
    // 3 is stamped 1099.9 and lies 99.9 ms in.
    fr.fTimeMs = 1000.0 + 33.3 * i;
    fr.bPeak = true;
    // Untracked frames still get a filled peak record with valid[0] set, so the count here is what
    // tells them apart.
    fr.nPeakResult = Tracks(i) ? 1 : 0;
    PutBytes(fr.peak, FirstRecord(i));
    if (i == kNearFrame) {
        fr.bNear = true;
        fr.nNear = 1;
        fr.bPeak2 = true;
        fr.nPeak2Result = 1;
        PutBytes(fr.peak2, SecondRecord());
    }
    fr.image.bCalled = true;
    fr.image.nResult = 1;
    fr.image.nMode = 8;
    fr.image.nOut = i;
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 640;
    h.biHeight = 480;
    h.biBitCount = 16;
    std::memcpy(fr.image.header.data(), &h, sizeof h);
    fr.image.png = rec::FrameFileName("images", i);
    fr.small.bCalled = true;
    fr.small.bNull = false;
    fr.small.nWidth = 320;
    fr.small.nHeight = 240;
    fr.small.png = rec::FrameFileName("depth", i);
    fr.bObjects = true;
    fr.nObjectsCapacity = 2;
    fr.nObjectsResult = 1;
    fr.rects = {{20, 20, 60 + i, 100}};
    return fr;
}

}  // namespace

// Frames with i % 7 == 3 track nothing; the others one object moving right and down.
bool Tracks(int i) {
    return i % 7 != 3;
}

// Frame 23, for example, peaks at 40 + 69 = 109, 30 + 46 = 76, depth 823; the tests' label texts
// come from these sums.
PeakInfo FirstRecord(int i) {
    PeakInfo p{};
    p.valid[0] = 1;
    p.peak[0] = Point3f{40.0f + 3.0f * float(i), 30.0f + 2.0f * float(i), 800.0f + float(i)};
    p.center[0] = Point3f{50.0f + 3.0f * float(i), 60.0f + 2.0f * float(i), 900.0f};
    p.area[0] = RECT{30 + 3 * i, 20, 70 + 3 * i, 90};
    if (i == kNearFrame) {
        p.center[0].y = 0.0f;  // the viewer's rule: fetch the record again
    }
    return p;
}

// Lies well off the first record's path: frame 20 first gives 100, 70, 820, so a label or a trail
// mark shows which of the two was used.
PeakInfo SecondRecord() {
    PeakInfo p{};
    p.valid[0] = 1;
    p.peak[0] = Point3f{200.0f, 150.0f, 777.0f};
    p.center[0] = Point3f{210.0f, 170.0f, 888.0f};
    return p;
}

// The peak the overlay pushes for frame i.
PeakInfo TrackedRecord(int i) {
    return i == kNearFrame ? SecondRecord() : FirstRecord(i);
}

// Writes the recording; each frame's depth a slope that moves with the frame.
std::string WriteTestRecording() {
    const std::string folder = MakeTempDir();
    std::string err;
    if (folder.empty() || !rec::MakeFolder(rec::JoinPath(folder, "images"), &err) ||
        !rec::MakeFolder(rec::JoinPath(folder, "depth"), &err)) {
        return {};
    }
    rec::SessionRecord session;
    session.nFrames = kFrames;
    session.bComplete = true;
    // Both tables; the QVGA one was loaded last.
    session.zdTables[0] = rec::ZdAnswer{2, std::vector<int32_t>(rec::kZdEntries, 5)};
    session.zdTables[1] = rec::ZdAnswer{3, std::vector<int32_t>(rec::kZdEntries, 0)};
    for (int i = 0; i < rec::kZdEntries; ++i) {
        // Entry 7 becomes 21 here and is 5 in the other table, so picking the wrong table is
        // noticed.
        session.zdTables[1].entries[size_t(i)] = i * 3;
    }
    session.calls["ZOLV_LoadZDTable"] = rec::CallAnswer{{1}, 3, {}};
    std::string lines;
    for (int i = 0; i < kFrames; ++i) {
        const rec::FrameRecord fr = MakeFrame(i);
        if (i == kRangeFrame) {  // the depth slider moved just before this frame
            lines += rec::CallToJsonLine(
                rec::CallEvent{"ZOLV_SetDepthRange", fr.fTimeMs - 1.0, {{200, 1500}, 1, {}}});
        }
        lines += rec::FrameToJsonLine(fr);
        std::vector<uint16_t> small(320 * 240);
        std::vector<uint16_t> image(640 * 480);
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                // At most 500 + 1278 + 479 + 290 = 2547, in the last frame's bottom right corner,
                // so the cast loses nothing.
                const auto mm = uint16_t(500 + 2 * x + y + 10 * i);
                image[size_t(y) * 640 + size_t(x)] = mm;
                // Four image pixels land on each small one and the last written stays, the one at
                // odd x and odd y: small pixel 0,0 of frame 0 holds 503.
                small[size_t(y / 2) * 320 + size_t(x / 2)] = mm;
            }
        }
        if (!WritePng(folder, fr.image.png, image, 640, 480) ||
            !WritePng(folder, fr.small.png, small, 320, 240)) {
            return {};
        }
    }
    const std::string json = rec::SessionToJson(session);
    if (!rec::WriteWholeFile(rec::JoinPath(folder, rec::kSessionFile), json.data(), json.size(),
                             false, &err) ||
        !rec::WriteWholeFile(rec::JoinPath(folder, rec::kFramesFile), lines.data(), lines.size(),
                             false, &err)) {
        return {};
    }
    return folder;
}
