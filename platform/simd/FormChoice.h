// Which form of one kernel to take, by timing them all on the running processor: the forms take
// turns (A, B, C, A, B, C, ...) so that a change of clock or a neighbour's burst falls on all of
// them alike, each keeps its fastest run, and the fastest of those wins; a simpler form within
// a few per cent of it wins instead, as the difference is then noise more often than not.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/simd/CpuFeatures.h"

struct FormTrialRules {
    int minRounds;     // turns every form takes, however long they take
    int maxRounds;     // turns at most
    int64_t budgetNs;  // after minRounds, no turn starts once the runs took this long in all
    int tiePercent;    // a simpler form at most this much slower than the fastest wins
    int dropPercent;   // after minRounds, a form this much slower than the fastest runs no more
};

struct FormPick {
    int index = 0;        // of the form taken, 0 the simplest
    int runs = 0;         // timed runs of all forms
    int64_t spentNs = 0;  // what they took
};

// Picks among count forms, simplest first. timeOnce(i) runs form i once and says how long that
// took in nanoseconds. A single form is taken without a run; where the fastest run took no
// time at all (a clock too coarse), the widest form still running.
FormPick PickFastestForm(int count, const std::function<int64_t(int)>& timeOnce,
                         const FormTrialRules& rules);

// Times one run of a form. The steady clock's in the viewer; tests give their own costs.
class CFormTimer {
public:
    virtual ~CFormTimer() = default;
    // Runs run (the form of level) once and says how long it took, in nanoseconds.
    virtual int64_t Time(SimdLevel level, const std::function<void()>& run) = 0;
};

// Wall time, not processor time: a thread's processor time is counted in ticks of a
// hundredth of a second on some systems, far coarser than one run; a run that is interrupted
// only takes longer, and the fastest of several runs leaves that out.
class CSteadyFormTimer final : public CFormTimer {
public:
    int64_t Time(SimdLevel level, const std::function<void()>& run) override;
};

// The steady clock in nanoseconds since an arbitrary start.
int64_t SteadyNowNs();
