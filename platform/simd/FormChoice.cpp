#include "platform/simd/FormChoice.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

namespace {

// Whether a run of costNs is within percent of fastestNs (both non-negative).
bool Within(int64_t costNs, int64_t fastestNs, int percent) {
    // Nanoseconds of runs of a frame stay far below the range where * 100 could overflow.
    return costNs * 100 <= fastestNs * (100 + percent);
}

}  // namespace

FormPick PickFastestForm(int count, const std::function<int64_t(int)>& timeOnce,
                         const FormTrialRules& rules) {
    FormPick pick;
    if (count <= 1) {
        return pick;
    }
    constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
    std::vector<int64_t> best(static_cast<size_t>(count), kNone);
    std::vector<bool> live(static_cast<size_t>(count), true);
    int liveCount = count;
    const auto fastestLive = [&] {
        int64_t fastest = kNone;
        for (int i = 0; i < count; ++i) {
            if (live[i]) {
                fastest = std::min(fastest, best[i]);
            }
        }
        return fastest;
    };
    for (int round = 0; round < rules.maxRounds && liveCount > 1; ++round) {
        if (round >= rules.minRounds && pick.spentNs >= rules.budgetNs) {
            break;
        }
        for (int i = 0; i < count; ++i) {
            if (!live[i]) {
                continue;
            }
            // A clock that steps back gives no negative time.
            const int64_t ns = std::max<int64_t>(timeOnce(i), 0);
            best[i] = std::min(best[i], ns);
            pick.spentNs += ns;
            ++pick.runs;
        }
        if (round + 1 >= rules.minRounds) {
            const int64_t fastest = fastestLive();
            for (int i = 0; i < count; ++i) {
                if (live[i] && !Within(best[i], fastest, rules.dropPercent)) {
                    live[i] = false;
                    --liveCount;
                }
            }
        }
    }
    const int64_t fastest = fastestLive();
    if (fastest == kNone) {
        return pick;  // no turn was taken: the simplest
    }
    if (fastest == 0) {
        // A clock too coarse to see a run tells the forms apart no better than the rule the
        // timing replaced: the widest form still running.
        for (int i = count - 1; i >= 0; --i) {
            if (live[i]) {
                pick.index = i;
                return pick;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        if (live[i] && Within(best[i], fastest, rules.tiePercent)) {
            pick.index = i;
            break;
        }
    }
    return pick;
}

int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t CSteadyFormTimer::Time(SimdLevel /*level*/, const std::function<void()>& run) {
    const int64_t start = SteadyNowNs();
    run();
    return SteadyNowNs() - start;
}
