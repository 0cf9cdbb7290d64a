#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/CarYard.h"
#include "tests/common/TestWorld.h"

namespace game::testing {

class CarRoadAlloc : public engine::testing::TestWorld {};

// Once the pools are warm, the whole road goes round without touching the heap: cars put on the
// lines, served with carried items, paid for, parked, driven off and back to their pools, bubbles
// shown and hidden, items handed over.
TEST_F(CarRoadAlloc, BusyRoadAllocatesNothingInSteadyState) {
    engine::Prefs::Get().DeleteAll();
    CarYard yard(world(), 3, 10);
    yard.Step(60 * 120);
    const int before = yard.released;
    uint64_t count = 0;
    {
        engine::testing::ScopedAllocCount allocs;
        yard.Step(60 * 30);
        count = allocs.Count();
    }
    EXPECT_EQ(count, 0u);
    EXPECT_GT(yard.released - before, 10) << "the road is busy, not stuck";
}

} // namespace game::testing
