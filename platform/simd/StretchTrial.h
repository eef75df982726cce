// A display frame to time the forms of the stretch kernels on, at the sizes the viewer shows:
// a 640 x 480 picture reversed into a 640 x 480 view, a 320 x 240 one doubled into it (a
// frame's calls, on a band of its rows).
#pragma once

#include <cstdint>

#include "platform/simd/StretchDispatch.h"

class CStretchTrial {
public:
    CStretchTrial();
    ~CStretchTrial();
    CStretchTrial(const CStretchTrial&) = delete;
    CStretchTrial& operator=(const CStretchTrial&) = delete;

    // False when the memory for the frames could not be had; Run then does nothing.
    bool Ok() const { return m_pBlock != nullptr; }

    // Shows one frame with the form of kernel in forms: every row of the view reversed
    // (reverse), each row of the smaller picture reversed and doubled once (reversePairs, the
    // second row of each pair being a copy), or every row scaled by 3/2 (mapped).
    void Run(const StretchKernels& forms, StretchKernel kernel);

private:
    uint8_t* m_pBlock = nullptr;  // both bands and the column map, in one allocation
    const uint8_t* m_pSource = nullptr;
    uint8_t* m_pOut = nullptr;
    const uint32_t* m_pMap = nullptr;
};
