// The timed choice among a kernel's forms, with the times scripted: the forms take turns, each
// keeps its fastest run, a simpler form wins a near tie, a form far behind stops running, and
// the budget bounds the turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/simd/FormChoice.h"

namespace {

constexpr FormTrialRules kRules{2, 5, 10'000, 3, 25};

struct ChoiceCase {
    const char* name;
    // times[i][k]: form i's k-th run (its last repeats once they run out).
    std::vector<std::vector<int64_t>> times;
    FormTrialRules rules;
    int wantIndex;
    int wantRuns;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

const ChoiceCase kCases[] = {
    {"OneFormRunsNot", {{500}}, kRules, 0, 0},
    {"FastestWins", {{300}, {200}, {100}}, kRules, 2, 6},  // the others stop after two turns
    {"SimplerWinsWithinThreePerCent", {{103}, {100}}, kRules, 0, 10},
    {"NotPastThreePerCent", {{104}, {100}}, kRules, 1, 10},
    {"ARunInterruptedCountsNot", {{200}, {5000, 100}}, kRules, 1, 4},
    {"TheSlowFirstRunOfEachCountsNot", {{900, 100}, {900, 104, 98}}, kRules, 0, 10},
    {"AFormFarBehindStopsAfterTheFirstTurns", {{130}, {100}, {101}}, kRules, 1, 12},
    {"JustWithinTheDropRunsOn", {{125}, {100}}, kRules, 1, 10},
    {"TwoTurnsEvenPastTheBudget", {{6000}, {5000}}, kRules, 1, 4},
    {"TheBudgetLeftForMoreTurns", {{2000}, {2000}}, kRules, 0, 6},  // 4000 a turn: 3 turns
    {"AClockGoingBackCountsAsNoTime", {{100}, {-50}}, kRules, 1, 4},
    {"AClockTooCoarseTakesTheWidest", {{0}, {0}, {0}}, kRules, 2, 15},
    {"OneTurnAtMost", {{100}, {90}}, FormTrialRules{2, 1, 10'000, 3, 25}, 1, 2},
};

class FormChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(FormChoiceTest, TakesTheFastestRunOfEachInTurns) {
    const ChoiceCase& c = GetParam();
    const int count = static_cast<int>(c.times.size());
    std::vector<size_t> runsOf(c.times.size(), 0);
    std::vector<int> order;
    const FormPick pick = PickFastestForm(
        count,
        [&](int i) {
            order.push_back(i);
            const std::vector<int64_t>& t = c.times[static_cast<size_t>(i)];
            const size_t k = std::min(runsOf[static_cast<size_t>(i)]++, t.size() - 1);
            return t[k];
        },
        c.rules);
    EXPECT_EQ(pick.index, c.wantIndex);
    EXPECT_EQ(pick.runs, c.wantRuns);
    EXPECT_EQ(static_cast<int>(order.size()), pick.runs);
    int64_t spent = 0;
    std::vector<size_t> replay(c.times.size(), 0);
    for (const int i : order) {
        const std::vector<int64_t>& t = c.times[static_cast<size_t>(i)];
        spent += std::max<int64_t>(t[std::min(replay[static_cast<size_t>(i)]++, t.size() - 1)], 0);
    }
    EXPECT_EQ(pick.spentNs, spent);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormChoiceTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ChoiceCase>& info) {
                             return info.param.name;
                         });

TEST(FormChoiceTest, FormsTakeTurnsSoADisturbanceFallsOnAllOfThem) {
    // A burst that slows every run in the first half of the timing: timed one form after the
    // other, the first form would have taken all of it; in turns each keeps a run from the quiet
    // half, and the truly faster form wins.
    int call = 0;
    std::vector<int> order;
    const FormPick pick = PickFastestForm(
        2,
        [&](int i) {
            order.push_back(i);
            const bool bBurst = call++ < 4;
            const int64_t base = i == 0 ? 100 : 90;
            return bBurst ? base * 3 : base;
        },
        kRules);
    EXPECT_EQ(pick.index, 1);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order[2], 0);
    EXPECT_EQ(order[3], 1);
}

}  // namespace
