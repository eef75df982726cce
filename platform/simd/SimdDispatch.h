// The dispatch every kernel family shares. A family is a struct of function pointers with one
// table per level (null where a level has no form of a kernel) and an enum naming its kernels;
// it supplies where its tables are and how to test and copy one kernel of a table. Each kernel
// takes the form that runs fastest on this processor, timed once per process, or the form of
// the level ZOLV_SIMD names.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/simd/CpuFeatures.h"
#include "platform/simd/FormChoice.h"

template <typename Table, typename Kernel>
struct KernelFamily {
    const Table& (*writtenFor)(SimdLevel level);
    bool (*has)(const Table& table, Kernel kernel);
    void (*copy)(Table& to, const Table& from, Kernel kernel);
    int count;
};

// Has and Copy of a family whose Entries::Visit(to, from, kernel, visit) calls visit with the
// two tables' entries of one kernel (the entries of one kernel have one type).
template <typename Entries, typename Table, typename Kernel>
bool HasKernel(const Table& table, Kernel kernel) {
    bool bHas = false;
    Table unused{};
    Entries::Visit(unused, table, kernel, [&](auto&, auto entry) { bHas = entry != nullptr; });
    return bHas;
}

template <typename Entries, typename Table, typename Kernel>
void CopyKernel(Table& to, const Table& from, Kernel kernel) {
    Entries::Visit(to, from, kernel, [](auto& entry, auto source) { entry = source; });
}

// Kernels a family has at most (each family checks its count against it).
inline constexpr int kMaxFamilyKernels = 8;

enum class ChoiceWay : uint8_t {
    kTimed,   // each kernel's forms timed on this processor
    kForced,  // the forms of the level ZOLV_SIMD names
    kWidest,  // no memory for the frames to time on: the forms of the widest level
};

// A family's kernels as chosen, and how: what --version and the benchmarks show.
template <typename Table>
struct KernelChoice {
    Table kernels{};
    SimdLevel levels[kMaxFamilyKernels] = {};  // the form of each kernel
    ChoiceWay way = ChoiceWay::kTimed;
    int runs = 0;           // timed runs of all forms
    int64_t spentNs = 0;    // what they took
    int64_t elapsedNs = 0;  // the whole choice, the frames made ready included
};

// Each kernel in the form written for level, else the nearest narrower level's.
template <typename Table, typename Kernel>
KernelChoice<Table> ChooseOnLevel(const KernelFamily<Table, Kernel>& family, SimdLevel level,
                                  ChoiceWay way) {
    KernelChoice<Table> choice;
    choice.way = way;
    for (int i = 0; i < family.count && i < kMaxFamilyKernels; ++i) {
        const auto kernel = static_cast<Kernel>(i);
        int l = static_cast<int>(level);
        while (l > 0 && !family.has(family.writtenFor(static_cast<SimdLevel>(l)), kernel)) {
            --l;
        }
        choice.levels[i] = static_cast<SimdLevel>(l);
        family.copy(choice.kernels, family.writtenFor(choice.levels[i]), kernel);
    }
    return choice;
}

// Each kernel in the fastest of the forms cpu runs, timed by timer on work: work.Run(table,
// kernel) runs the form of kernel in table once over a frame as the viewer has them. A kernel
// with one form is not timed.
template <typename Table, typename Kernel, typename Work>
KernelChoice<Table> ChooseByTiming(const KernelFamily<Table, Kernel>& family,
                                   const CpuFeatures& cpu, Work& work, CFormTimer& timer,
                                   const FormTrialRules& rules) {
    KernelChoice<Table> choice;
    choice.way = ChoiceWay::kTimed;
    for (int i = 0; i < family.count && i < kMaxFamilyKernels; ++i) {
        const auto kernel = static_cast<Kernel>(i);
        SimdLevel forms[kSimdLevelCount] = {};  // simplest first; the scalar level has them all
        int count = 0;
        for (int l = 0; l < kSimdLevelCount; ++l) {
            const auto level = static_cast<SimdLevel>(l);
            if (level == SimdLevel::kScalar ||
                (cpu.Runs(level) && family.has(family.writtenFor(level), kernel))) {
                forms[count++] = level;
            }
        }
        const FormPick pick = PickFastestForm(
            count,
            [&](int f) {
                const Table& table = family.writtenFor(forms[f]);
                return timer.Time(forms[f], [&] { work.Run(table, kernel); });
            },
            rules);
        choice.levels[i] = forms[pick.index];
        choice.runs += pick.runs;
        choice.spentNs += pick.spentNs;
        family.copy(choice.kernels, family.writtenFor(choice.levels[i]), kernel);
    }
    return choice;
}

// A family's choice: the forms of the level ZOLV_SIMD forces (at most what cpu runs); else each
// kernel's fastest form, timed on a Trial (a frame of the family's work, constructed here); the
// widest forms when the trial cannot be set up (no memory for its frame).
template <typename Trial, typename Table, typename Kernel>
KernelChoice<Table> ChooseKernels(const KernelFamily<Table, Kernel>& family, const CpuFeatures& cpu,
                                  std::optional<SimdLevel> forced, CFormTimer& timer,
                                  const FormTrialRules& rules) {
    if (forced) {
        return ChooseOnLevel(family, std::min(*forced, cpu.level), ChoiceWay::kForced);
    }
    Trial trial;
    if (!trial.Ok()) {
        return ChooseOnLevel(family, cpu.level, ChoiceWay::kWidest);
    }
    return ChooseByTiming(family, cpu, trial, timer, rules);
}

// The process's choice of a family, made by choose(timer) on the steady clock, with what making
// it cost.
template <typename Table, typename Choose>
KernelChoice<Table> ChooseOnSteadyClock(Choose choose) {
    const int64_t start = SteadyNowNs();
    CSteadyFormTimer timer;
    KernelChoice<Table> chosen = choose(timer);
    chosen.elapsedNs = SteadyNowNs() - start;
    return chosen;
}

// Each kernel in the form written for level, else the nearest narrower level's: one path.
template <typename Table, typename Kernel>
Table KernelsOnLevel(const KernelFamily<Table, Kernel>& family, SimdLevel level) {
    return ChooseOnLevel(family, level, ChoiceWay::kForced).kernels;
}
