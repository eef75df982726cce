// What the frame path keeps between frames, split by who owns each part: the view options the
// dialog sets from its controls, the picked point with the segmentation depth it gave, the
// peak trail, the frame-rate counters, and the buffers and small-image copy the frame path
// works in. Each step takes the parts it reads or writes, so its signature says what it
// touches; every part but the last is a plain value that tests build and copy.
#pragma once

#include <array>

#include "camera/Records.h"
#include "pipeline/SmallImageCopy.h"
#include "platform/WinTypes.h"

inline constexpr int kTraceSlots = 20;

// Set by the dialog (its check boxes, its slider, its layout); read by the frame path.
struct ViewOptions {
    RECT m_rcView{0, 0, 0, 0};  // the 640 x 480 view in client pixels
    int m_nDepthRange = 2000;   // far limit of the depth range, mm
    int m_bShowObject = 1;
    int m_bShowRaw = 0;
    int m_bShowSegment = 0;
    int m_bShowTrace = 1;
};

// The selected point and the segmentation depth looked up there. A click sets the point and
// asks for a lookup; the colouring answers it; the overlay sets the point when none is set.
struct PickState {
    POINT m_ptSelect{0, 0};  // view-relative pixels
    int m_nSegmentDepth = 0;
    int m_bPickPending = 0;
};

// Recent peak positions in view-relative pixels: slots strictly between the tail and the head,
// walking back from head - 1, are the visible trail.
struct TraceRing {
    std::array<POINT, kTraceSlots> m_trace{};
    int m_nTraceTail = 0;
    int m_nTraceHead = 1;
};

// Frames since the last rate update and the clock at that update, ms.
struct FrameRate {
    int m_nFrameCount = 0;
    int m_nLastClock = 0;
};

// Everything the frame handler keeps: the parts above, the five frame buffers and the copy of
// the last small image (for the depth under the mouse; empty until allocated).
struct FrameState {
    std::array<FrameBufferPtr, kFrameBufferCount> m_frameBuf{};
    ViewOptions view;
    PickState pick;
    TraceRing trail;
    FrameRate rate;
    CSmallImageCopy m_smallCopy;
};
