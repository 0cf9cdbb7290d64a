/*
 * Tests the pools that hand out and take back instances of a template, one pool per template, with
 * the instances kept under a holder object in the persistent scene. Spawn prefers the instance
 * returned last and makes a new one when none is idle; Remove deactivates an instance and puts it
 * back. The last test drives the same pool through one-shot effects, which return themselves after
 * playing.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/particles/ParticleEffect.h"
#include "foundation/PoolingUtils.h"
#include "foundation/PrefabPool.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/TestWorld.h"

namespace {

using game::PrefabPool;

struct Coin : engine::Component {
    int value = 5;
};

class PrefabPoolTest : public engine::testing::TestWorld {
protected:
    Coin& MakeTemplate(const char* name) { return world().CreateTemplate(name).AddComponent<Coin>(); }
};

TEST_F(PrefabPoolTest, OnePoolPerTemplateWithItsOwnPersistentHolder) {
    Coin& gold = MakeTemplate("Gold");
    Coin& silver = MakeTemplate("Silver");
    auto& p1 = PrefabPool<Coin>::Instance(gold);
    EXPECT_EQ(&p1, &PrefabPool<Coin>::Instance(gold));
    auto& p2 = PrefabPool<Coin>::Instance(silver);
    EXPECT_NE(&p1, &p2);
    EXPECT_NE(p1.Holder(), p2.Holder());
    EXPECT_EQ(p1.Holder()->Name(), "PrefabPool<Gold>");
    EXPECT_EQ(p1.Holder()->GetScene(), &world().PersistentScene());
}

TEST_F(PrefabPoolTest, ReusesTheLastReturnedInstanceFirst) {
    auto& pool = PrefabPool<Coin>::Instance(MakeTemplate("Gold"));
    Coin& a = pool.Spawn();
    Coin& b = pool.Spawn();
    EXPECT_TRUE(a.GetObject().ActiveSelf());
    EXPECT_EQ(a.value, 5);
    pool.Remove(&a);
    pool.Remove(&b);
    EXPECT_FALSE(b.GetObject().ActiveSelf());
    // Both are idle and b came back last, so it goes out first, then a. With nothing idle left,
    // the third Spawn has to create c.
    EXPECT_EQ(&pool.Spawn(), &b);
    EXPECT_EQ(&pool.Spawn(), &a);
    Coin& c = pool.Spawn();
    EXPECT_NE(&c, &a);
    EXPECT_NE(&c, &b);
    pool.Remove(nullptr); // ignored
}

TEST_F(PrefabPoolTest, AnInstanceReturnedTwiceIsHandedOutOnce) {
    auto& pool = PrefabPool<Coin>::Instance(MakeTemplate("Gold"));
    Coin& a = pool.Spawn();
    pool.Remove(&a);
    // If this second return were stored too, the two Spawn calls below would give the same coin to
    // two owners.
    pool.Remove(&a);
    EXPECT_EQ(pool.IdleCount(), 1u);
    EXPECT_EQ(&pool.Spawn(), &a);
    EXPECT_NE(&pool.Spawn(), &a);
}

// The pool makes room for an instance to come back when it makes it: returning every instance,
// even for the first time, allocates nothing.
TEST_F(PrefabPoolTest, ReturningInstancesAllocatesNothing) {
    auto& pool = PrefabPool<Coin>::Instance(MakeTemplate("Gold"));
    std::vector<Coin*> out;
    // Spawning and the growth of the vector stay outside the counted block, leaving the 40 returns
    // as the measured work.
    for (int i = 0; i < 40; ++i)
        out.push_back(&pool.Spawn());
    const uint64_t allocations = engine::testing::AllocationsIn([&] {
        for (Coin* c : out)
            pool.Remove(c);
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(pool.IdleCount(), 40u);
}

TEST_F(PrefabPoolTest, RefusesSceneObjectsAndReparentedInstances) {
    Coin& sceneCoin = Make("loose").AddComponent<Coin>();
    // A try block is used because the message is checked as well as the throw; FAIL leaves the
    // test if nothing is thrown.
    try {
        PrefabPool<Coin>::Instance(sceneCoin);
        FAIL() << "a scene object was accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Couldn't use scene object as poolable prefab");
    }
    auto& pool = PrefabPool<Coin>::Instance(MakeTemplate("Gold"));
    Coin& coin = pool.Spawn();
    // An instance has to stay under its pool's holder to be accepted back, and moving it to
    // another parent breaks that.
    coin.GetObject().SetParent(&Make("hand"));
    try {
        pool.Remove(&coin);
        FAIL() << "a reparented instance was accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Couldn't remove reparented objects");
    }
    // The refusal must come before anything changes: the coin remains active and is not counted as
    // idle.
    EXPECT_TRUE(coin.GetObject().ActiveSelf());
    EXPECT_EQ(pool.IdleCount(), 0u);
}

TEST_F(PrefabPoolTest, OneShotEffectsPlayForTheirDurationInGameTime) {
    auto& fxTemplate = world().CreateTemplate("Sparks").AddComponent<engine::ParticleEffect>();
    fxTemplate.duration = 0.5f;
    game::PoolingUtils::PlayOneShot(fxTemplate, {1, 2, 3});
    // Asking for the pool by the same template gives the one PlayOneShot used, so its holder
    // already has the playing effect as its single child.
    auto& pool = PrefabPool<engine::ParticleEffect>::Instance(fxTemplate);
    ASSERT_EQ(pool.Holder()->GetTransform().ChildCount(), 1u);
    engine::Object& fx = pool.Holder()->GetTransform().GetChild(0)->GetObject();
    EXPECT_EQ(fx.GetTransform().Position(), glm::vec3(1, 2, 3));
    EXPECT_TRUE(fx.GetComponent<engine::ParticleEffect>()->IsPlaying());
    world().GetTime().SetTimeScale(0); // paused: the wait is paused too
    // A full second is twice the effect's duration, so a wait based on unscaled time would have
    // ended here.
    StepSeconds(1.0);
    EXPECT_TRUE(fx.ActiveSelf());
    world().GetTime().SetTimeScale(1);
    // 0.6 seconds of running game time passes the 0.5 second duration, after which the effect is
    // inactive and back in the pool.
    StepSeconds(0.6);
    EXPECT_FALSE(fx.ActiveSelf());
    EXPECT_EQ(pool.IdleCount(), 1u);
}

} // namespace
