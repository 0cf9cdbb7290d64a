/*
 * Checks the record a holder keeps of its ropes, apart from the rope's own attachment to a
 * transform. The fixture builds two ropes and one holder afresh for each test, and the tests drive
 * the holder directly, so recording a rope does not depend on the rope following the holder. The
 * last test turns to the list of enabled holders and to a rope destroyed while held.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "rope/RopeHolderComponent.h"
#include "tests/rope/RopeFixture.h"

using namespace game;
using game::testing::RopeTest;

namespace {

class RopeHolder : public RopeTest {
protected:
    // Members are built in this order, after the base constructor has made the floor.
    ModelNodedRope& hose = MakeRope({0, 2, 0}, 4, "Hose");
    ModelNodedRope& cable = MakeRope({5, 2, 0}, 4, "Cable");
    RopeHolderComponent& holder = Make("Worker").AddComponent<RopeHolderComponent>();
};

TEST_F(RopeHolder, RecordsWhatItIsHandedUntilItIsTakenBack) {
    EXPECT_FALSE(holder.IsAttached());
    holder.Attach(hose);
    holder.Attach(hose); // a set: once
    EXPECT_TRUE(holder.Holds(hose));
    EXPECT_FALSE(holder.Holds(cable));
    EXPECT_EQ(holder.Attached().size(), 1u);
    holder.Attach(cable);
    holder.Detach(hose);
    EXPECT_FALSE(holder.Holds(hose));
    EXPECT_TRUE(holder.IsAttached());
    holder.Detach(cable);
    holder.Detach(cable); // not held: nothing
    EXPECT_FALSE(holder.IsAttached());
}

TEST_F(RopeHolder, NeverRecordsARopeOnItsExceptionListThoughTheRopeCanFollowIt) {
    holder.SetException(hose);
    holder.Attach(hose);
    hose.Attach(holder.Transform());
    EXPECT_FALSE(holder.Holds(hose));
    EXPECT_FALSE(holder.IsAttached());
    EXPECT_TRUE(hose.IsAttachedTo(holder.Transform()));
    // Ropes not on the list are recorded as ever.
    holder.Attach(cable);
    EXPECT_TRUE(holder.Holds(cable));
}

TEST_F(RopeHolder, IsInTheFilterOnlyWhileEnabledAndForgetsARopeThatIsDestroyed) {
    EXPECT_TRUE(RopeHolderComponent::Filter().Contains(&holder));
    holder.SetEnabled(false);
    EXPECT_FALSE(RopeHolderComponent::Filter().Contains(&holder));
    holder.SetEnabled(true);
    EXPECT_TRUE(RopeHolderComponent::Filter().Contains(&holder));

    holder.Attach(cable);
    world().Destroy(cable.GetObject());
    // Nobody calls Detach here: the record has to empty itself within the frame.
    StepFrames(1);
    EXPECT_FALSE(holder.IsAttached());
    EXPECT_TRUE(holder.Attached().empty());
}

} // namespace
