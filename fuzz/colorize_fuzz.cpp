// libFuzzer harness of the colouring step alone: ColorizeDepth with a source header, a small
// image of a claimed size, a depth table, a centre depth and the dialog's options taken from
// the input (layout in FrameInput.h). The small image holds exactly what a library can back for
// its claim; AddressSanitizer reports any read past it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FrameFill.h"
#include "fuzz/FrameInput.h"
#include "fuzz/FuzzPaths.h"
#include "fuzz/ReusedBuffers.h"
#include "pipeline/Colorize.h"
#include "tests/support/HostileFrameRig.h"

namespace {

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

// What the colouring reads and writes.
struct ColourState {
    ViewOptions view;
    DepthTable table;
    PickState pick;
};

struct CColorizeBuffers {
    FrameBufferPtr src = AllocFrameBuffer();
    // Never cleared between inputs: the colouring writes it and reads nothing of it back.
    FrameBufferPtr dst = AllocFrameBuffer();
    CPatternRegion srcPixels{src->pixels, kFramePixelBytes};
    CTightArena small{kDisplayAreaPixels * sizeof(uint16_t)};
    ColourState state;
};

CColorizeBuffers& Buffers() {
    static CColorizeBuffers* p = new CColorizeBuffers();  // kept for the whole process
    return *p;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Check(Buffers().src != nullptr && Buffers().dst != nullptr);
    if (!CTightArena::Guarded()) {
        std::fprintf(stderr, "colorize_fuzz: no AddressSanitizer, reads past a claim go unseen\n");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CColorizeBuffers& b = Buffers();
    ColourState& s = b.state;
    CFrameInputReader in(data, size);

    const uint8_t flags = in.Get<uint8_t>();
    s.view.m_bShowRaw = flags & 1;
    s.view.m_bShowSegment = (flags >> 1) & 1;
    const int rgb = (flags >> 2) & 1;
    s.pick.m_bPickPending = (flags >> 3) & 1;
    const bool bSmall = ((flags >> 4) & 1) != 0;
    const bool bTableFromSamples = ((flags >> 5) & 1) != 0;
    const ColourKernels& kernels = FuzzColourKernels(flags >> 6);

    s.pick.m_ptSelect.x = in.Get<int32_t>();
    s.pick.m_ptSelect.y = in.Get<int32_t>();
    s.view.m_nDepthRange = in.Get<int32_t>();
    s.pick.m_nSegmentDepth = in.Get<int32_t>();
    s.table.m_nZdType = in.Get<int32_t>();

    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biPlanes = 1;
    header.biBitCount = 16;
    header.biWidth = in.Get<int32_t>();
    header.biHeight = in.Get<int32_t>();
    const int32_t sw = in.Get<int32_t>();
    const int32_t sh = in.Get<int32_t>();
    PeakInfo peak;
    std::memset(&peak, 0, sizeof peak);
    peak.center[0].z = in.Get<float>();
    const uint32_t evenEntry = in.Get<uint32_t>();
    const uint32_t oddEntry = in.Get<uint32_t>();
    const uint32_t step = in.Get<uint32_t>();

    const uint8_t* samples = in.Rest();
    const size_t nSamples = in.RestSize();
    if (bTableFromSamples) {
        FillRepeated(reinterpret_cast<uint8_t*>(s.table.m_zdTable.data()), sizeof s.table.m_zdTable,
                     samples, nSamples);
    } else {
        FillLinearTable(s.table.m_zdTable, evenEntry, oddEntry, step);
    }

    b.src->header = header;
    // Only the raw views read the source pixels.
    b.srcPixels.Fill(s.view.m_bShowRaw != 0 ? RawViewBytes(header.biWidth, header.biHeight) : 0,
                     samples, nSamples);
    const uint16_t* small = nullptr;
    if (bSmall) {
        // Non-null even when it backs nothing: a claim of no samples must then be believed.
        const size_t bytes = BackedSmallSamples(sw, sh) * sizeof(uint16_t);
        uint8_t* p = b.small.Place(bytes);
        FillRepeated(p, bytes, samples, nSamples);
        small = reinterpret_cast<const uint16_t*>(p);
    }

    const int segmentBefore = s.pick.m_nSegmentDepth;
    const int pendingBefore = s.pick.m_bPickPending;
    const ColorizeResult result =
        ColorizeDepth(*b.src, *b.dst, peak, small, sw, sh, rgb, s.view, s.table, s.pick, kernels);

    // The display header is the source's as a 24-bit image.
    BITMAPINFOHEADER expected = header;
    expected.biBitCount = 24;
    Check(std::memcmp(&b.dst->header, &expected, sizeof expected) == 0);
    // A picked depth is a 16-bit sample and its label text says so; otherwise it stays.
    if (result.bSegmentDepthPicked) {
        Check(s.pick.m_nSegmentDepth >= 0 && s.pick.m_nSegmentDepth <= 0xFFFF);
        Check(std::memchr(result.segmentText, '\0', sizeof result.segmentText) != nullptr);
        Check(std::string(result.segmentText) == std::to_string(s.pick.m_nSegmentDepth));
    } else {
        Check(s.pick.m_nSegmentDepth == segmentBefore);
    }
    // A pending pick is used up by a frame with a usable small image and waits otherwise.
    const bool bUsable =
        small != nullptr && sw > 0 && sh > 0 && header.biWidth > 0 && header.biWidth / sw > 0;
    Check(s.pick.m_bPickPending == (bUsable ? 0 : pendingBefore));
    return 0;
}
