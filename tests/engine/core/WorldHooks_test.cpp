// Frame hooks: placed beside other entries by handle, added and removed while phases run.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ScopedHook.h"
#include "engine/core/World.h"

namespace {

using engine::HookId;
using engine::HookPlace;
using engine::Phase;
using engine::WorldEntry;
using Names = std::vector<std::string>;

class WorldHooks : public ::testing::Test {
protected:
    engine::World world{std::make_unique<engine::VirtualClock>(1.0 / 60)};
    Names order;

    // A hook that notes its name each time it runs.
    HookId Noting(Phase phase, const std::string& name, HookPlace place = HookPlace::End,
                  HookId beside = {}) {
        return world.AddHook(
            phase, name, [this, name] { order.push_back(name); }, place, beside);
    }
    Names Ran() { return std::exchange(order, {}); }
};

// A hook added while its own phase runs must not join the running pass; from the next frame on
// it runs where it was asked to go.
TEST_F(WorldHooks, HookAddedDuringItsPhaseTakesItsPlaceNextFrame) {
    bool added = false;
    world.AddHook(
        Phase::PostLateUpdate, "First",
        [&] {
            order.push_back("First");
            if (std::exchange(added, true)) return;
            Noting(Phase::PostLateUpdate, "Late", HookPlace::Before, world.Entry(WorldEntry::Gui));
        },
        HookPlace::Start);
    Noting(Phase::PostLateUpdate, "Last");
    world.Step();
    EXPECT_EQ(Ran(), (Names{"First", "Last"}));
    world.Step();
    EXPECT_EQ(Ran(), (Names{"First", "Late", "Last"}));
    EXPECT_EQ(world.HookNames(Phase::PostLateUpdate), (Names{"First", "Late", "Gui", "Last"}));
}

TEST_F(WorldHooks, HookAddedAndRemovedBeforeItWasPlacedNeverRuns) {
    world.AddHook(Phase::Update, "Adder", [&] {
        if (world.GetTime().FrameCount() != 1) return;
        world.RemoveHook(Noting(Phase::Update, "Brief"));
    });
    world.Step();
    world.Step();
    EXPECT_TRUE(Ran().empty());
    const auto names = world.HookNames(Phase::Update);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Brief"), 0);
}

// Names are only for reading: two hooks of one name are told apart by their handles.
TEST_F(WorldHooks, HandlesTellHooksOfOneNameApart) {
    const HookId first = Noting(Phase::Update, "Twin");
    const HookId second = Noting(Phase::Update, "Twin");
    Noting(Phase::Update, "BeforeSecond", HookPlace::Before, second);
    EXPECT_EQ(world.HookNames(Phase::Update),
              (Names{"StartSteps", "ComponentUpdate", "Tasks", "Twin", "BeforeSecond", "Twin"}));
    world.RemoveHook(second);
    world.RemoveHook(second); // a second time changes nothing
    EXPECT_EQ(world.HookNames(Phase::Update),
              (Names{"StartSteps", "ComponentUpdate", "Tasks", "Twin", "BeforeSecond"}));
    world.RemoveHook(first);
    EXPECT_EQ(world.HookNames(Phase::Update),
              (Names{"StartSteps", "ComponentUpdate", "Tasks", "BeforeSecond"}));
}

// A hook removed while its phase runs (by itself, or by one before it) does not run again, even
// later in the same pass; the others of the phase still do.
class WorldHookRemoval : public WorldHooks, public ::testing::WithParamInterface<bool> {};

TEST_P(WorldHookRemoval, HookRemovedDuringItsPhaseRunsNoMore) {
    const bool removesItself = GetParam();
    HookId target;
    world.AddHook(Phase::PreLateUpdate, "Remover", [&] {
        order.push_back("Remover");
        if (!removesItself) world.RemoveHook(target);
    });
    target = world.AddHook(Phase::PreLateUpdate, "Target", [&] {
        order.push_back("Target");
        if (removesItself) world.RemoveHook(target);
    });
    Noting(Phase::PreLateUpdate, "After");
    world.Step();
    world.Step();
    const Names expected = removesItself ? Names{"Remover", "Target", "After", "Remover", "After"}
                                         : Names{"Remover", "After", "Remover", "After"};
    EXPECT_EQ(Ran(), expected);
    EXPECT_EQ(world.HookNames(Phase::PreLateUpdate), (Names{"LateUpdate", "Remover", "After"}));
}

INSTANTIATE_TEST_SUITE_P(ByItselfOrAnEarlierHook, WorldHookRemoval, ::testing::Bool());

// A scoped hook that goes while its own phase runs takes the entry with it at once.
TEST_F(WorldHooks, ScopedHookGoingDuringItsPhaseRemovesItsEntry) {
    auto scoped = std::make_unique<engine::ScopedHook>();
    *scoped = engine::ScopedHook(world, world.AddHook(Phase::Update, "Scoped", [&] {
        order.push_back("Scoped");
        scoped.reset();
    }));
    Noting(Phase::Update, "After");
    world.Step();
    world.Step();
    EXPECT_EQ(Ran(), (Names{"Scoped", "After", "After"}));
    const auto names = world.HookNames(Phase::Update);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Scoped"), 0);
}

// Only a live entry of the same phase can be stood beside, and this fails at once, also while the
// phase runs; a hook asked for in the same pass counts.
TEST_F(WorldHooks, PlacingBesideAnythingButALiveEntryOfThePhaseFails) {
    const HookId removed = Noting(Phase::Update, "Removed");
    world.RemoveHook(removed);
    const HookId late = world.Entry(WorldEntry::LateUpdate);
    const HookId never{987654};
    int failures = 0;
    world.AddHook(Phase::Update, "Adder", [&] {
        if (world.GetTime().FrameCount() != 1) return;
        for (HookId beside : {HookId{}, removed, late, never}) {
            try {
                Noting(Phase::Update, "X", HookPlace::After, beside);
            } catch (const std::invalid_argument&) {
                ++failures;
            }
        }
        const HookId fresh = Noting(Phase::Update, "Fresh");
        Noting(Phase::Update, "BeforeFresh", HookPlace::Before, fresh);
    });
    world.Step();
    EXPECT_EQ(failures, 4);
    const auto names = world.HookNames(Phase::Update);
    EXPECT_EQ(std::count(names.begin(), names.end(), "X"), 0);
    EXPECT_EQ(Names(names.end() - 2, names.end()), (Names{"BeforeFresh", "Fresh"}));
    EXPECT_THROW(Noting(Phase::Update, "Y", HookPlace::Before, removed), std::invalid_argument);
}

// Asked for beside an entry that is gone by the time it is placed: it goes to the end.
TEST_F(WorldHooks, HookBesideAnEntryRemovedBeforeItWasPlacedGoesToTheEnd) {
    const HookId anchor = Noting(Phase::Update, "Anchor", HookPlace::Start);
    world.AddHook(Phase::Update, "Adder", [&] {
        if (world.GetTime().FrameCount() != 1) return;
        Noting(Phase::Update, "Beside", HookPlace::After, anchor);
        world.RemoveHook(anchor);
    });
    world.Step();
    EXPECT_EQ(world.HookNames(Phase::Update).back(), "Beside");
}

} // namespace
