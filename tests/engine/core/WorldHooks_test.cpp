#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace {

// A hook added while its own phase runs must not join the running pass, and from the next frame
// on it runs where it was asked to go.
TEST(WorldHooks, HookAddedDuringItsPhaseTakesItsPlaceNextFrame) {
    engine::World world(std::make_unique<engine::VirtualClock>(1.0 / 60));
    std::vector<std::string> order;
    bool added = false;
    world.AddHook(
        engine::Phase::PreLateUpdate, "Adder",
        [&] {
            order.push_back("Adder");
            if (added) return;
            added = true;
            world.AddHook(
                engine::Phase::PreLateUpdate, "Late", [&] { order.push_back("Late"); },
                engine::HookPlace::Before, "LateUpdate");
        },
        engine::HookPlace::Start);
    world.AddHook(engine::Phase::PreLateUpdate, "Marker", [&] { order.push_back("Marker"); });

    world.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"Adder", "Marker"}));
    order.clear();
    world.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"Adder", "Late", "Marker"}));
    const auto names = world.HookNames(engine::Phase::PreLateUpdate);
    const auto late = std::find(names.begin(), names.end(), "Late");
    ASSERT_NE(late, names.end());
    EXPECT_EQ(*(late + 1), "LateUpdate");
}

TEST(WorldHooks, HookRemovedBeforeItWasPlacedNeverRuns) {
    engine::World world(std::make_unique<engine::VirtualClock>(1.0 / 60));
    int runs = 0;
    world.AddHook(engine::Phase::Update, "Adder", [&] {
        if (world.GetTime().FrameCount() != 1) return;
        const engine::HookId late = world.AddHook(engine::Phase::Update, "Late", [&] { ++runs; });
        world.RemoveHook(late);
    });
    world.Step();
    world.Step();
    EXPECT_EQ(runs, 0);
    const auto names = world.HookNames(engine::Phase::Update);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Late"), 0);
}

} // namespace
