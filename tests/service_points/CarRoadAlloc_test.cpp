#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/CarYard.h"
#include "tests/common/TestWorld.h"

namespace game::testing {

class CarRoadAlloc : public engine::testing::TestWorld {};

// Once the pools are warm, the road goes round without touching the heap: cars served with
// carried items, paid for, parked, driven off and back to their pools, bubbles shown and hidden,
// items handed over. The one exception is a car coming back into play: the physics library
// builds its collision object anew (a few blocks from malloc, seen where the sanitizer counts
// malloc too), in that frame or the next.
TEST_F(CarRoadAlloc, BusyRoadAllocatesNothingInSteadyState) {
    engine::Prefs::Get().DeleteAll();
    CarYard yard(world(), 3, 10);
    yard.Step(60 * 120);
    const int released = yard.released;
    const int spawned = yard.spawned;
    uint64_t steady = 0, entering = 0;
    int last = yard.spawned;
    bool enteredBefore = false;
    for (int f = 0; f < 60 * 30; ++f) {
        const uint64_t at = engine::testing::ThreadAllocations();
        yard.Step(1);
        const uint64_t n = engine::testing::ThreadAllocations() - at;
        const bool entered = yard.spawned != last;
        last = yard.spawned;
        (entered || enteredBefore ? entering : steady) += n;
        enteredBefore = entered;
    }
    EXPECT_EQ(steady, 0u);
    const int entries = yard.spawned - spawned;
    EXPECT_LE(entering, uint64_t(8 * entries)) << entries << " cars came back into play";
    EXPECT_GT(yard.released - released, 10) << "the road is busy, not stuck";
}

} // namespace game::testing
