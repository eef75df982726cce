// The part of the viewer state that the per-frame code reads and writes: buffers, view
// rectangle, options, selection, frame-rate counters, depth table, the peak trail and a copy of
// the last small image. The dialog's ViewerState adds what only the dialog uses.
#pragma once

#include <array>

#include "camera/Records.h"
#include "pipeline/SmallImageCopy.h"
#include "platform/WinTypes.h"

inline constexpr int kTraceSlots = 20;

struct FrameState {
    std::array<FrameBufferPtr, kFrameBufferCount> m_frameBuf{};
    RECT m_rcView{0, 0, 0, 0};
    int m_nDepthRange = 2000;
    int m_bShowObject = 1;
    POINT m_ptSelect{0, 0};
    int m_nSegmentDepth = 0;
    int m_bPickPending = 0;
    int m_bShowRaw = 0;
    int m_bShowSegment = 0;
    int m_bShowTrace = 1;
    int m_nFrameCount = 0;
    int m_nLastClock = 0;
    ZdTable m_zdTable{};
    int m_nZdType = 0;
    std::array<POINT, kTraceSlots> m_trace{};
    int m_nTraceTail = 0;
    int m_nTraceHead = 1;
    // The last shown frame's small image, for the depth under the mouse; empty until the
    // dialog allocates it.
    CSmallImageCopy m_smallCopy;
};
