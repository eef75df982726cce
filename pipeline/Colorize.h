// Turns one frame's depth data into the 24-bit display image: normal, segmentation or raw view.
#pragma once

#include <cstdint>

#include "camera/Records.h"
#include "pipeline/FrameState.h"
#include "pipeline/simd/ColourKernels.h"

struct ColorizeResult {
    // A click was looked up this frame: m_nSegmentDepth changed and the segment-depth label
    // should now show segmentText.
    bool bSegmentDepthPicked = false;
    char segmentText[16] = {};
};

// src: source buffer filled by the library; dst: display buffer. small/sw/sh: the small depth
// image as the library returned it (small may be null). rgb: "Show Depth in RGB" checked.
// Reads and updates the colouring fields of state (m_nSegmentDepth, m_bPickPending). The
// pixels come from the colour kernels this processor runs fastest (ActiveColourKernels()); the
// second form takes the given ones, every entry set (tests and benchmarks of one path).
ColorizeResult ColorizeDepth(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak,
                             const uint16_t* small, int sw, int sh, int rgb, FrameState& state);
ColorizeResult ColorizeDepth(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak,
                             const uint16_t* small, int sw, int sh, int rgb, FrameState& state,
                             const ColourKernels& kernels);
