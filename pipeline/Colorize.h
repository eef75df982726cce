// Turns one frame's depth data into the 24-bit display image: normal, segmentation or raw view.
#pragma once

#include <cstdint>

#include "camera/CameraSession.h"
#include "camera/Records.h"
#include "pipeline/FrameState.h"
#include "pipeline/simd/ColourKernels.h"

struct ColorizeResult {
    // A click was looked up this frame: pick.m_nSegmentDepth changed and the segment-depth label
    // should now show segmentText.
    bool bSegmentDepthPicked = false;
    char segmentText[16] = {};
};

// src: source buffer filled by the library; dst: display buffer. small/sw/sh: the small depth
// image as the library returned it (small may be null). rgb: "Show Depth in RGB" checked.
// view picks the view and the depth range, table is the library's depth table for the raw
// view; pick's pending click is looked up (m_nSegmentDepth, m_bPickPending). The
// pixels come from the colour kernels this processor runs fastest (ActiveColourKernels()); the
// second form takes the given ones, every entry set (tests and benchmarks of one path).
ColorizeResult ColorizeDepth(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak,
                             const uint16_t* small, int sw, int sh, int rgb,
                             const ViewOptions& view, const DepthTable& table, PickState& pick);
ColorizeResult ColorizeDepth(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak,
                             const uint16_t* small, int sw, int sh, int rgb,
                             const ViewOptions& view, const DepthTable& table, PickState& pick,
                             const ColourKernels& kernels);
