// A frame of every view's samples to time the forms of the colour kernels on: what a depth
// camera sees of a room (a back wall, a floor, a hand, noise and missing measurements) at the
// sizes the viewer colours, so that each form is timed on the work it would do (a frame's
// calls, on a band of its rows).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipeline/simd/ColourDispatch.h"

class CColourTrial {
public:
    CColourTrial();
    ~CColourTrial();
    CColourTrial(const CColourTrial&) = delete;
    CColourTrial& operator=(const CColourTrial&) = delete;

    // False when the memory for the frames could not be had; Run then does nothing.
    bool Ok() const { return m_pBlock != nullptr; }

    // Colours one frame with the form of kernel in forms, as the viewer calls it: the normal
    // and segmentation views (row by row in turn) of a 320 x 240 small image one pixel per
    // sample (depthRow), in 2 x 2 blocks (depthPairRows) and in 3 x 3 blocks (depthBlockRow),
    // and the raw views of a 640 x 480 frame.
    void Run(const ColourKernels& forms, ColourKernel kernel);

private:
    uint8_t* m_pBlock = nullptr;  // every buffer below, in one allocation
    uint16_t* m_pSmall = nullptr;
    const uint8_t* m_pWords = nullptr;  // 16-bit samples
    const uint8_t* m_pBytes = nullptr;  // 8-bit samples
    uint8_t* m_pOut = nullptr;
    const uint32_t* m_pShown = nullptr;
    const uint32_t* m_pClamped = nullptr;
    const uint32_t* m_pShifted = nullptr;
    const uint32_t* m_pByteColours = nullptr;
    const uint32_t* m_pKeepingColours = nullptr;
};
