#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace {

std::unique_ptr<engine::World> NewWorld() {
    return std::make_unique<engine::World>(std::make_unique<engine::VirtualClock>(1.0 / 60));
}

// Adds a commit hook from its OnDestroy, the way a component that saves on destruction does.
struct AddsCommitOnDestroy : engine::Component {
    std::vector<std::string>* log = nullptr;
    void OnDestroy() override {
        auto* l = log;
        GetWorld().AddEndOfFrameCommit("late commit", [l] { l->push_back("late commit"); });
    }
};

} // namespace

TEST(WorldCommitHooks, CommitAddedDuringEndOfFrameRunsThatFrame) {
    std::vector<std::string> log; // outlives the World, whose teardown runs the commit again
    auto world = NewWorld();
    auto& c = world->CreateObject("saver").AddComponent<AddsCommitOnDestroy>();
    c.log = &log;
    world->Destroy(c.GetObject());
    world->Step();
    EXPECT_EQ(log, std::vector<std::string>{"late commit"});
    world->Step();
    EXPECT_EQ(log.size(), 2u);
}

TEST(WorldCommitHooks, HookAddingHooksToItsOwnPhaseKeepsItsCaptures) {
    std::vector<std::string> log;
    auto world = NewWorld();
    const std::string name = "adder";
    world->AddHook(engine::Phase::Update, name, [&log, &world, name] {
        // Enough new entries to outgrow any small buffer the phase had.
        for (int i = 0; i < 64; ++i)
            world->AddHook(engine::Phase::Update, "added", [] {});
        log.push_back(name); // reads a capture after the phase grew
    });
    world->Step();
    EXPECT_EQ(log, std::vector<std::string>{"adder"});
}

TEST(WorldCommitHooks, SerialTellsSuccessiveWorldsApart) {
    uint64_t previous = 0;
    for (int i = 0; i < 3; ++i) {
        auto world = NewWorld();
        EXPECT_GT(world->Serial(), previous);
        previous = world->Serial();
    }
}
