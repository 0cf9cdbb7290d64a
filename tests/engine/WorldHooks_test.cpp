/*
 * Checks hook lists that change while their own phase is running. Each test registers a hook whose
 * callback adds or removes another one, then calls Step to run a frame. The callbacks write to
 * captured locals, which the assertions read after the step.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace {

TEST(WorldHooks, HookAddedWhileItsPhaseRunsTakesItsPlaceFromTheNextFrame) {
    engine::World world(std::make_unique<engine::VirtualClock>());
    std::vector<std::string> order;
    bool added = false;
    world.AddHook(
        engine::Phase::PostLateUpdate, "First",
        [&] {
            order.push_back("First");
            // First runs in both frames; without this guard the second frame would add another
            // Late.
            if (added) return;
            added = true;
            world.AddHook(
                engine::Phase::PostLateUpdate, "Late", [&] { order.push_back("Late"); },
                engine::HookPlace::Before, "Gui");
        },
        engine::HookPlace::Start);
    world.AddHook(engine::Phase::PostLateUpdate, "Last", [&] { order.push_back("Last"); });
    world.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Last"}));
    order.clear();
    world.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Late", "Last"}));
    // Gui is an entry the test never adds, so it shows up among the names but writes nothing to
    // order.
    EXPECT_EQ(world.HookNames(engine::Phase::PostLateUpdate),
              (std::vector<std::string>{"First", "Late", "Gui", "Last"}));
}

TEST(WorldHooks, HookAddedAndRemovedWithinItsPhaseNeverRuns) {
    engine::World world(std::make_unique<engine::VirtualClock>());
    int calls = 0;
    world.AddHook(engine::Phase::Update, "Adder", [&] {
        engine::HookId id = world.AddHook(engine::Phase::Update, "Brief", [&] { ++calls; });
        world.RemoveHook(id);
    });
    world.Step();
    // Adder adds and removes again in this frame; a Brief left over from the first would be
    // counted here.
    world.Step();
    EXPECT_EQ(calls, 0);
}

TEST(WorldHooks, PlacingBesideAMissingEntryFailsAtOnceEvenWhileThePhaseRuns) {
    engine::World world(std::make_unique<engine::VirtualClock>());
    bool threw = false;
    world.AddHook(engine::Phase::Update, "Adder", [&] {
        // Catching inside the callback proves that AddHook itself throws, not some later step that
        // applies the change.
        try {
            world.AddHook(
                engine::Phase::Update, "X", [] {}, engine::HookPlace::Before, "Nope");
        } catch (const std::invalid_argument&) {
            threw = true;
        }
    });
    world.Step();
    EXPECT_TRUE(threw);
}

} // namespace
