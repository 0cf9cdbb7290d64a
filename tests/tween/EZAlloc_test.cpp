#include <array>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tween/EZ.h"

#define TWEEN_ALLOC_COUNT_DEFINE_OPERATORS
#include "tests/common/AllocCounter.h"

using game::EZ;
using game::EZData;

namespace {

class TweenAllocations : public ::testing::Test {
protected:
    engine::World world{std::make_unique<engine::VirtualClock>(1.0 / 60)};
    std::array<float, 64> values{};
    std::array<EZ, 64> tweens;

    // Every tween: a wait, an eased move and a final call, as a flying item does.
    void SpawnAll() {
        for (size_t i = 0; i < tweens.size(); ++i) {
            float* v = &values[i];
            tweens[i] = EZ::Spawn()
                            .Delay(0.05f)
                            .Tween(0.2f + 0.01f * float(i % 7), [v](EZData d) { *v = d.BackOut(); })
                            .Call([v](EZData) { *v += 1.0f; });
        }
    }
    bool AnyRunning() const {
        for (const EZ& t : tweens)
            if (t.IsRunning()) return true;
        return false;
    }
    void RunToEnd() {
        while (AnyRunning())
            world.Step();
    }
};

TEST_F(TweenAllocations, ChainsFromThePoolsAllocateNothingOnceWarm) {
    // Two rounds: a round's tweens are still held while the next one is spawned.
    for (int round = 0; round < 2; ++round) {
        SpawnAll();
        RunToEnd();
    }
    {
        engine::testing::ScopedAllocCount count;
        SpawnAll();
        world.Step();
        EXPECT_EQ(count.Count(), 0u) << "spawning chains";
    }
    engine::testing::ScopedAllocCount count;
    RunToEnd();
    EXPECT_EQ(count.Count(), 0u) << "ticking them to their end";
}

TEST_F(TweenAllocations, TickingNeverAllocatesEvenForLargeClosures) {
    std::array<float, 24> weights{}; // too big to sit in the step: allocated once, here
    float out = 0.0f;
    EZ big = EZ::Spawn().Loop().Tween(0.5f, [weights, &out](EZData d) { out = weights[3] + d.Linear; });
    EZ small = EZ::Spawn().Loop().Tween(0.3f, [&out](EZData d) { out += d.QuadIn(); });
    world.Step();
    engine::testing::ScopedAllocCount count;
    for (int i = 0; i < 120; ++i)
        world.Step();
    EXPECT_EQ(count.Count(), 0u);
    EXPECT_TRUE(big.IsRunning());
    big.Clear();
    small.Clear();
}


} // namespace
