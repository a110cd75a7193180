// The pair difference behind trigger events: steps of overlapping pairs in, enters and exits out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/TriggerPairs.h"

namespace {

using engine::ColliderId;
using engine::TriggerPairs;

// Colliders a to d; their orders are not their ids', so that the events show which one counts.
constexpr uint64_t ORDER[] = {30, 10, 20, 40};
// a is slot 1: slot 0 is the id of none.
ColliderId id(char name) { return ColliderId(engine::SlotId{static_cast<uint32_t>(name - 'a' + 1), 0}); }
char name(ColliderId id) { return static_cast<char>('a' + id.index() - 1); }

struct Step {
    // Colliders that leave before the step (their pairs are forgotten).
    std::string forget;
    // The pairs that overlap in the step, as two names each.
    std::vector<std::string> pairs;
    // "+xy" for an enter, "-xy" for an exit, x the collider of lower order; space separated.
    std::string events;
};
struct Case {
    const char* name;
    std::vector<Step> steps;
};

std::string run(TriggerPairs& pairs, const Step& step) {
    for (char c : step.forget) pairs.forget(id(c));
    pairs.begin();
    for (const std::string& p : step.pairs) pairs.add(id(p[0]), ORDER[p[0] - 'a'], id(p[1]), ORDER[p[1] - 'a']);
    pairs.finish();
    std::string out;
    for (const engine::TriggerEvent& e : pairs.events()) {
        if (!out.empty()) out += ' ';
        out += e.enter ? '+' : '-';
        out += name(e.a);
        out += name(e.b);
    }
    return out;
}

class TriggerPairsTable : public testing::TestWithParam<Case> {};

TEST_P(TriggerPairsTable, EachStepReportsWhatBeganAndThenWhatEnded) {
    TriggerPairs pairs;
    int n = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++n);
        EXPECT_EQ(run(pairs, step), step.events);
    }
}

const Case CASES[] = {
    {"APairEntersOnceStaysQuietWhileItOverlapsAndExitsOnce",
     {{"", {"ab"}, "+ba"}, {"", {"ab"}, ""}, {"", {}, "-ba"}, {"", {}, ""}}},
    {"RepeatsAndEitherOrderInOneStepAreOnePairTheLowerOrderFirst", {{"", {"ab", "ba", "ab"}, "+ba"}, {"", {"ba"}, ""}}},
    {"EntersComeBeforeExitsEachInPairOrder", {{"", {"ab", "cd"}, "+ba +cd"}, {"", {"ad", "bc"}, "+bc +ad -ba -cd"}}},
    {"AForgottenPairNeverExitsAndEntersAgainWhileItStillOverlaps",
     {{"", {"ab", "cd"}, "+ba +cd"}, {"a", {"cd"}, ""}, {"c", {"cd"}, "+cd"}, {"", {}, "-cd"}}},
    {"APairWithAColliderThatTakesPartInOthersIsItsOwn",
     {{"", {"ab", "ac"}, "+ba +ca"}, {"", {"ac", "ad"}, "+ad -ba"}, {"b", {"ac", "ad"}, ""}}},
};

INSTANTIATE_TEST_SUITE_P(Pairs, TriggerPairsTable, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
