// For tests of the kernel dispatch: which form an entry of a kernel table is, and a form timer
// whose costs the test sets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "pipeline/simd/ColourDispatch.h"
#include "platform/simd/StretchDispatch.h"

// Whether entry kernel of got is that of from.
inline bool SameColourKernel(const ColourKernels& got, const ColourKernels& from,
                             ColourKernel kernel) {
    switch (kernel) {
        case ColourKernel::kDepthRow:
            return got.depthRow == from.depthRow;
        case ColourKernel::kDepthPairRows:
            return got.depthPairRows == from.depthPairRows;
        case ColourKernel::kDepthBlockRow:
            return got.depthBlockRow == from.depthBlockRow;
        case ColourKernel::kWordsClamped:
            return got.wordsClamped == from.wordsClamped;
        case ColourKernel::kWordsShifted:
            return got.wordsShifted == from.wordsShifted;
        case ColourKernel::kBytes:
            return got.bytes == from.bytes;
        case ColourKernel::kBytesKeeping:
            return got.bytesKeeping == from.bytesKeeping;
    }
    return false;
}

inline bool SameStretchKernel(const StretchKernels& got, const StretchKernels& from,
                              StretchKernel kernel) {
    switch (kernel) {
        case StretchKernel::kReverse:
            return got.reverse == from.reverse;
        case StretchKernel::kReversePairs:
            return got.reversePairs == from.reversePairs;
        case StretchKernel::kMapped:
            return got.mapped == from.mapped;
    }
    return false;
}

// A form timer by which one level's forms always win: each of their runs costs 1 us, any other
// 2 us. It runs each form it is given unless told not to (a processor the test only pretends
// to have), and keeps the widest level it was asked to time.
class CWinnerTimer final : public CFormTimer {
public:
    CWinnerTimer(SimdLevel winner, bool bRun) : m_winner(winner), m_bRun(bRun) {}

    int64_t Time(SimdLevel level, const std::function<void()>& run) override {
        ++m_nRuns;
        m_widestAsked = std::max(m_widestAsked, level);
        if (m_bRun) {
            run();
        }
        return level == m_winner ? 1000 : 2000;
    }

    int Runs() const { return m_nRuns; }
    SimdLevel WidestAsked() const { return m_widestAsked; }

private:
    SimdLevel m_winner;
    bool m_bRun;
    int m_nRuns = 0;
    SimdLevel m_widestAsked = SimdLevel::kScalar;
};

// The level whose form a timed choice must take when winner's forms win: winner's own where cpu
// runs it and it has one, else the plain form (every form then costs the same, and the
// simplest wins a tie).
template <typename Table, typename Kernel, typename Same>
SimdLevel WinnerOrPlain(const Table& writtenForWinner, SimdLevel winner, Kernel kernel,
                        const CpuFeatures& cpu, Same same) {
    return cpu.Runs(winner) && !same(writtenForWinner, Table{}, kernel) ? winner
                                                                        : SimdLevel::kScalar;
}
