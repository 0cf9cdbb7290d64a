#include <gtest/gtest.h>

#include "tests/common/AllocCounter.h"
#include "tests/common/StationYard.h"
#include "tests/common/TestWorld.h"

namespace {

struct YardCase {
    const char* name;
    bool memo;
};

class StationsAlloc : public engine::testing::TestWorld, public ::testing::WithParamInterface<YardCase> {};

// Once the pools are warm, a busy yard goes round without touching the heap: hand-outs, intake,
// conversions, pick-ups and drops all reuse pooled items, tween steps and reserved lists.
TEST_P(StationsAlloc, BusyYardAllocatesNothingInSteadyState) {
    game::testing::StationYard yard(world(), 20, 20, 10, GetParam().memo);
    yard.Warm(150);
    StepFrames(1200);
    uint64_t count = 0;
    {
        engine::testing::ScopedAllocCount allocs;
        StepFrames(600);
        count = allocs.Count();
    }
    EXPECT_EQ(count, 0u);
    // The yard is really busy, not stuck.
    int carried = 0;
    for (auto* c : yard.carriers)
        carried += c->Count();
    int made = 0;
    for (auto* c : yard.converters)
        made += c->QueueCount.Value() + int(c->Result().size());
    for (auto* m : yard.memos)
        made += int(m->GetNeed().size() < 2) + int(m->Result().size());
    EXPECT_GT(carried + made, 0);
}

INSTANTIATE_TEST_SUITE_P(Stations, StationsAlloc,
                         ::testing::Values(YardCase{"SimpleConverters", false},
                                           YardCase{"MemoConverters", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
