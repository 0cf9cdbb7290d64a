// The World's systems: one of each type, made on first use, torn down newest first after the
// objects.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ScopedHook.h"
#include "engine/core/World.h"

namespace {

using engine::World;
using Log = std::vector<std::string>;

Log g_log;

std::unique_ptr<World> NewWorld() {
    return std::make_unique<World>(std::make_unique<engine::VirtualClock>(1.0 / 60));
}

// A system that notes its making and its going, and ticks in Update while it lives.
template <int N>
struct Noted {
    explicit Noted(World& world, std::string tag = "s" + std::to_string(N))
        : world(&world), tag(std::move(tag)),
          tick(world, world.AddHook(engine::Phase::Update, this->tag, [this] { ++ticks; })) {
        g_log.push_back(this->tag + ".made");
    }
    ~Noted() {
        // What was made before it is still there; it is no longer findable itself.
        g_log.push_back(tag + ".gone" + (world->FindSystem<Noted>() ? " (still findable)" : ""));
    }
    World* world;
    std::string tag;
    int ticks = 0;
    engine::ScopedHook tick;
};

// Leans on Noted<1>: asks for it while being made, so it goes before it.
struct Dependent {
    explicit Dependent(World& world) : base(world.System<Noted<1>>()) { g_log.push_back("dependent.made"); }
    ~Dependent() { g_log.push_back("dependent.gone, base has " + std::to_string(base.ticks) + " ticks"); }
    Noted<1>& base;
};

struct AsksForItself {
    explicit AsksForItself(World& world) { world.System<AsksForItself>(); }
};

struct FailsToMake {
    explicit FailsToMake(World&) { throw std::runtime_error("no device"); }
};

// Reaches a system in OnDestroy, as components of physics and navigation do, and makes one
// there, as a component first enabled late might.
struct UsesSystemOnDestroy : engine::Component {
    void OnDestroy() override {
        auto* s = GetWorld().FindSystem<Noted<2>>();
        g_log.push_back(std::string("component.destroy, system ") + (s ? "there" : "gone"));
        GetWorld().System<Noted<4>>();
    }
};

class WorldSystems : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    void TearDown() override { g_log.clear(); }
};

TEST_F(WorldSystems, MadeOnFirstUseOnceAndFoundAfterwards) {
    auto world = NewWorld();
    EXPECT_EQ(world->FindSystem<Noted<1>>(), nullptr);
    Noted<1>& first = world->System<Noted<1>>();
    EXPECT_EQ(&world->System<Noted<1>>(), &first);
    EXPECT_EQ(world->FindSystem<Noted<1>>(), &first);
    EXPECT_EQ(world->FindSystem<Noted<2>>(), nullptr) << "each type has a system of its own";
    EXPECT_EQ(g_log, (Log{"s1.made"}));
    world->Step();
    world->Step();
    EXPECT_EQ(first.ticks, 2);
}

TEST_F(WorldSystems, TornDownNewestFirstAfterEveryObject) {
    {
        auto world = NewWorld();
        world->System<Noted<2>>();
        world->CreateObject("user").AddComponent<UsesSystemOnDestroy>();
        world->System<Dependent>(); // makes Noted<1> first
        world->Step();
        g_log.clear();
    }
    EXPECT_EQ(g_log, (Log{"component.destroy, system there", "s4.made", "s4.gone",
                          "dependent.gone, base has 1 ticks", "s1.gone", "s2.gone"}));
}

TEST_F(WorldSystems, ASecondWorldGetsFreshSystems) {
    Noted<1>* old = nullptr;
    {
        auto first = NewWorld();
        old = &first->AddSystem<Noted<1>>("first");
        first->Step();
    }
    auto second = NewWorld();
    EXPECT_EQ(second->FindSystem<Noted<1>>(), nullptr);
    Noted<1>& fresh = second->System<Noted<1>>();
    EXPECT_EQ(fresh.tag, "s1");
    EXPECT_EQ(fresh.ticks, 0);
    second->Step();
    EXPECT_EQ(fresh.ticks, 1);
    EXPECT_EQ(g_log, (Log{"first.made", "first.gone", "s1.made"}));
    (void)old;
}

TEST_F(WorldSystems, MakingOneTwiceOrFromItselfFailsAndAFailedOneCanBeTriedAgain) {
    auto world = NewWorld();
    world->AddSystem<Noted<1>>("given");
    EXPECT_THROW(world->AddSystem<Noted<1>>(), std::logic_error);
    EXPECT_EQ(world->System<Noted<1>>().tag, "given");

    EXPECT_THROW(world->System<AsksForItself>(), std::logic_error);
    EXPECT_EQ(world->FindSystem<AsksForItself>(), nullptr);

    EXPECT_THROW(world->System<FailsToMake>(), std::runtime_error);
    EXPECT_EQ(world->FindSystem<FailsToMake>(), nullptr);
    EXPECT_THROW(world->System<FailsToMake>(), std::runtime_error) << "asked again, it is made again";
}

// The World's teardown runs the end-of-frame commits before any system goes.
TEST_F(WorldSystems, CommitsAtTeardownStillReachTheSystems) {
    struct Committer {
        explicit Committer(World& world)
            : hook(world, world.AddEndOfFrameCommit("commit", [&world] {
                  g_log.push_back(std::string("commit, system ") +
                                  (world.FindSystem<Noted<3>>() ? "there" : "gone"));
              })) {}
        engine::ScopedHook hook;
    };
    {
        auto world = NewWorld();
        world->System<Noted<3>>();
        world->System<Committer>();
        g_log.clear();
    }
    EXPECT_EQ(g_log, (Log{"commit, system there", "s3.gone"}));
}

} // namespace
