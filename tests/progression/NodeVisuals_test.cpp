// Node visuals: the upgrade effect sequence and the decoration wave.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleEffect.h"
#include "engine/prefs/Prefs.h"
#include "foundation/PrefabPool.h"
#include "progression/INavMeshSurface.h"
#include "progression/ModelLevelNode.h"
#include "progression/NodeUpgradeFx.h"
#include "progression/NodeVegetationBinder.h"
#include "tests/common/FakeServices.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace game;

// Records rebuild requests in place of doing the work, so a test can check both how many there
// were and when they came.
struct FakeNavSurface : game::testing::AFakeService<INavMeshSurface> {
    std::vector<double> requests; // unscaled time of each SetDirty
    // The tests take their starting moment from the same unscaled clock, so subtracting the two
    // gives the real wait.
    void SetDirty() override { requests.push_back(engine::Time::Get().UnscaledTime()); }
};

class NodeVisualsTest : public engine::testing::TestWorld {
protected:
    // The store is emptied first because a level left under the key of node "v" would make the
    // next node start as built. Old templates go before the effect templates are loaded under
    // their fixed names.
    NodeVisualsTest() {
        engine::Prefs::Get().DeleteAll();
        auto& assets = engine::AssetDatabase::Get();
        assets.ForgetTemplates();
        for (const char* name : {"A", "B", "C"})
            assets.LoadTemplateText(std::string("templates/Fx") + name,
                                    std::string(R"({"name": "Fx)") + name +
                                        R"(", "components": [{"ParticleEffect": {"duration": 0.2}}]})");
        // The world owns this object; `nav` only points at it. It stands apart from the node, so
        // it is still there to count requests after a node is destroyed.
        nav = &Make("Nav").AddComponent<FakeNavSurface>();
    }
    // The asset database and the store outlive the fixture, so both are emptied again for the
    // tests that follow.
    ~NodeVisualsTest() override {
        engine::AssetDatabase::Get().ForgetTemplates();
        engine::Prefs::Get().DeleteAll();
    }
    // A node "v" with two free steps and `children` below it.
    ModelLevelNode& MakeNode(const std::string& children) {
        // The running number gives each call its own template name, so a second node with other
        // children does not meet the first one's template.
        engine::Object& tpl = engine::AssetDatabase::Get().LoadTemplateText(
            "templates/TestNode" + std::to_string(++_made),
            R"({"name": "Node", "components": [{"ModelLevelNode": {"id": "v", "upgrades": [{"cost": []}, {"cost": []}]}}],
                "children": [)" +
                children + "]}");
        // Any stored level has to be in Prefs before this call, and the children start their work
        // in later frames. The world owns the returned node.
        return *world().Instantiate(tpl).GetComponent<ModelLevelNode>();
    }
    // How many instances of the effect were made (each plays once here).
    static size_t Made(const char* name) {
        // Counts the children of the pool's holder, where the instances hang. One that has
        // finished stays there and is still counted, so this tells how many were made and not how
        // many are playing.
        engine::Object* tpl = &engine::AssetDatabase::Get().LoadTemplate(std::string("templates/Fx") + name);
        return PrefabPool<engine::ParticleEffect>::Instance(*tpl->GetComponent<engine::ParticleEffect>())
            .Holder()
            ->GetTransform()
            .ChildCount();
    }

    FakeNavSurface* nav = nullptr;

private:
    int _made = 0;
};

// Each delay counts from the step before it: A is due 0.2 s after the upgrade and B at 0.2 + 0.3 =
// 0.5 s.
constexpr const char* kFx =
    R"({"name": "Fx", "components": [{"NodeUpgradeFx": {"property": "NodeLevel", "sequence": [
    {"fx": {"template": "templates/FxA"}, "offset": [0, 1, 0], "delay": 0.2},
    {"fx": {"template": "templates/FxB"}, "offset": [1, 0, 0], "delay": 0.3}]}}]})";

TEST_F(NodeVisualsTest, AnUpgradePlaysEachEffectOfTheSequenceAfterItsDelayFromThePreviousStep) {
    ModelLevelNode& node = MakeNode(kFx);
    node.GetTransform().SetPosition({4, 0, 0});
    // Gives the view ample time to bind at level 0, so a sequence started by binding alone would
    // show up here.
    StepSeconds(1.0);
    EXPECT_EQ(Made("A") + Made("B"), 0u) << "level 0 plays nothing";

    node.Upgrade();
    StepSeconds(0.15);
    EXPECT_EQ(Made("A"), 0u);
    StepSeconds(0.1); // 0.25 s
    // Must stop the test on failure, as the position check below takes the first child of the
    // holder.
    ASSERT_EQ(Made("A"), 1u);
    EXPECT_EQ(Made("B"), 0u);
    engine::Object* tplA = &engine::AssetDatabase::Get().LoadTemplate("templates/FxA");
    // The instance hangs under the pool's holder and not under the node, so its world position is
    // read: node (4, 0, 0) plus offset (0, 1, 0) gives (4, 1, 0).
    auto& poolA = PrefabPool<engine::ParticleEffect>::Instance(*tplA->GetComponent<engine::ParticleEffect>());
    EXPECT_EQ(poolA.Holder()->GetTransform().GetChild(0)->Position(), glm::vec3(4, 1, 0))
        << "at the view + offset";
    StepSeconds(0.2); // 0.45 s: B is due at 0.5 s
    EXPECT_EQ(Made("B"), 0u);
    StepSeconds(0.1);
    EXPECT_EQ(Made("B"), 1u);
}

TEST_F(NodeVisualsTest, ASecondUpgradeSoonAfterRestartsTheSequenceFromItsFirstEntry) {
    ModelLevelNode& node = MakeNode(kFx);
    // One frame at level 0 lets the view bind first, so the two upgrades are what starts the
    // sequence.
    world().Step();
    node.Upgrade();
    StepSeconds(0.1);
    node.Upgrade();    // the first run's A (due at 0.2 s) never plays
    StepSeconds(0.15); // 0.25 s after the first, 0.15 s after the second
    EXPECT_EQ(Made("A"), 0u);
    // Now 0.25 s after the second upgrade. Its A was due at 0.2 s, which is 0.3 s after the first.
    StepSeconds(0.1);
    EXPECT_EQ(Made("A"), 1u);
    StepSeconds(1.0);
    // More than a second later there is still one of each, so the first run was dropped and not
    // merely delayed.
    EXPECT_EQ(Made("A"), 1u);
    EXPECT_EQ(Made("B"), 1u);
}

// The view treats the level it finds on binding like a change to it: a node stored at level 1
// plays the whole sequence with no upgrade. The 0.6 s reach past B, due at 0.5 s.
TEST_F(NodeVisualsTest, ABuiltNodePlaysItsEffectWhenTheViewBinds) {
    engine::Prefs::Get().SetInt(ModelLevelNode::PrefKey("v"), 1);
    MakeNode(kFx);
    StepSeconds(0.6);
    EXPECT_EQ(Made("A"), 1u);
    EXPECT_EQ(Made("B"), 1u);
}

// Children at 9, 3 and 6 units with spawnSpeed 3: they appear after 3, 1 and 2 s.
constexpr const char* kDecor =
    R"({"name": "Decor", "components": [{"NodeVegetationBinder": {"parent": {"ref": ""}, "spawnSpeed": 3}}],
    "children": [
      {"name": "Far", "position": [9, 0, 0], "scale": [2, 2, 2]},
      {"name": "Near", "position": [0, 5, 3]},
      {"name": "Middle", "position": [0, 0, -6]}]})";

TEST_F(NodeVisualsTest, DecorationGrowsInAWaveFromTheNodeThenOneRebuildIsAskedForAndTheBinderGoes) {
    ModelLevelNode& node = MakeNode(kDecor);
    // The binder hides the children in its first frame, so the step comes before the checks and
    // before the upgrade.
    world().Step();
    engine::Transform& decor = *node.GetTransform().Find("Decor");
    engine::Object& far = decor.Find("Far")->GetObject();
    engine::Object& near = decor.Find("Near")->GetObject();
    engine::Object& middle = decor.Find("Middle")->GetObject();
    for (engine::Object* o : {&far, &near, &middle})
        EXPECT_FALSE(o->ActiveSelf()) << "hidden before the build";
    EXPECT_TRUE(nav->requests.empty());

    // Taken right before the upgrade; the waits further down are measured from here.
    const double built = world().GetTime().UnscaledTime();
    node.Upgrade();
    StepSeconds(0.9);
    EXPECT_FALSE(near.ActiveSelf());
    StepSeconds(0.2); // 1.1 s: the nearest has started, height ignored
    // Near lies at (0, 5, 3), 3 units away on the ground, so it is due at 1 s. With its height
    // counted it would be about 5.8 units away and still hidden now.
    EXPECT_TRUE(near.ActiveSelf());
    // Growth has only begun. A second later the child must have reached its full scale.
    EXPECT_LT(near.GetTransform().LocalScale().x, 1.0f);
    EXPECT_FALSE(middle.ActiveSelf());
    StepSeconds(1.0); // 2.1 s
    EXPECT_EQ(near.GetTransform().LocalScale(), glm::vec3(1.0f));
    EXPECT_TRUE(middle.ActiveSelf());
    EXPECT_FALSE(far.ActiveSelf());
    StepSeconds(1.0); // 3.1 s
    EXPECT_TRUE(far.ActiveSelf());
    EXPECT_TRUE(nav->requests.empty()) << "the rebuild waits for the whole wave";
    StepSeconds(1.0); // 4.1 s: the wait was 3 s + 1 s
    ASSERT_EQ(nav->requests.size(), 1u) << "one rebuild for the whole wave, not one per child";
    // The farthest child is 9 units away, so 9 / 3 = 3 s plus 1 s makes 4 s. The tolerance leaves
    // room for the length of a frame.
    EXPECT_NEAR(nav->requests[0] - built, 4.0, 0.05);
    EXPECT_EQ(far.GetTransform().LocalScale(), glm::vec3(2.0f)) << "grown back to its own scale";
    EXPECT_FALSE(decor.GetObject().GetComponent<NodeVegetationBinder>()) << "the binder removed itself";
    EXPECT_TRUE(far.ActiveSelf()) << "the decoration stays";
    // Brings the clock to about 6.2 s, just past the second rebuild at 6 s.
    StepSeconds(2.1);
    EXPECT_EQ(nav->requests.size(), 2u) << "and the settling rebuild two seconds later";
    // The node has a second step, so this is a real level change. With the binder gone nothing
    // answers it.
    node.Upgrade();
    StepSeconds(5.0);
    EXPECT_EQ(nav->requests.size(), 2u) << "it never runs again";
}

// The level is already 1 when the binder first looks, so it skips the wave: the children are shown
// at full scale and the rebuild is asked for in the first frame, without the wait of 4 s.
TEST_F(NodeVisualsTest, ANodeBuiltBeforeTheSceneStartsShowsItsDecorationAtOnce) {
    engine::Prefs::Get().SetInt(ModelLevelNode::PrefKey("v"), 1);
    ModelLevelNode& node = MakeNode(kDecor);
    world().Step();
    engine::Transform& decor = *node.GetTransform().Find("Decor");
    EXPECT_TRUE(decor.Find("Far")->GetObject().ActiveSelf());
    EXPECT_EQ(decor.Find("Far")->LocalScale(), glm::vec3(2.0f)) << "nothing is animated";
    EXPECT_EQ(nav->requests.size(), 1u);
}

TEST_F(NodeVisualsTest, WithTargetStateFalseTheDecorationShrinksAwayWithTheBinder) {
    ModelLevelNode& node = MakeNode(
        R"({"name": "Decor", "components": [{"NodeVegetationBinder": {"parent": {"ref": ""}, "targetState": false}}],
            "children": [{"name": "Rock", "position": [30, 0, 0]}]})");
    world().Step();
    // The binder destroys this object later. The Ref then turns false and can still be tested,
    // where a plain reference would dangle.
    engine::Ref<engine::Object> decor(&node.GetTransform().Find("Decor")->GetObject());
    EXPECT_TRUE(decor->GetTransform().Find("Rock")->GetObject().ActiveSelf()) << "shown before the build";
    const double built = world().GetTime().UnscaledTime();
    node.Upgrade();
    // The rock's 2 s are over but the extra second is not, so the object still exists and no
    // rebuild has been asked for.
    StepSeconds(2.9);
    EXPECT_TRUE(decor);
    EXPECT_TRUE(nav->requests.empty());
    StepSeconds(0.2); // 30 units at 15 per second: 2 s, then the rebuild at 3 s
    EXPECT_FALSE(decor) << "the binder's object went with its decoration";
    ASSERT_EQ(nav->requests.size(), 1u);
    EXPECT_NEAR(nav->requests[0] - built, 3.0, 0.05);
}

// A has played and B is still waiting when the node goes. The pending step must end with it, as B
// would need the position of a view that no longer exists.
TEST_F(NodeVisualsTest, AnEffectSequenceCutShortByTheNodesEndPlaysNoMore) {
    ModelLevelNode& node = MakeNode(kFx);
    world().Step();
    node.Upgrade();
    StepSeconds(0.25);
    ASSERT_EQ(Made("A"), 1u);
    // `node` must not be used after this.
    world().Destroy(node.GetObject());
    StepSeconds(1.0);
    EXPECT_EQ(Made("B"), 0u) << "B was due at 0.5 s, at a view that is gone";
}

// The node (and with it the level) goes at `goneAt` seconds after the build; no rebuild may be
// asked for on its behalf after that.
struct DecorEnd {
    const char* name;
    bool builtBefore; // built before the scene starts: no wave
    // Pasted in after the parent field and its comma, so it starts without a comma and must not be
    // empty.
    const char* binderFields;
    // Counted from the upgrade, or from the first frame for a node built before the scene.
    double goneAt;
    // The same number is expected again after the node has gone.
    size_t requestsBefore; // rebuilds asked for before the node went
};

void PrintTo(const DecorEnd& c, std::ostream* os) {
    *os << c.name;
}

class VegetationEnd : public NodeVisualsTest, public ::testing::WithParamInterface<DecorEnd> {};

TEST_P(VegetationEnd, NoRebuildIsAskedForAfterTheNodeGoes) {
    const DecorEnd& c = GetParam();
    // The level has to be stored before MakeNode, so that the binder finds the node built. The
    // other cases start at level 0 and upgrade after the first frame.
    if (c.builtBefore) engine::Prefs::Get().SetInt(ModelLevelNode::PrefKey("v"), 1);
    ModelLevelNode& node = MakeNode(
        std::string(R"({"name": "Decor", "components": [{"NodeVegetationBinder": {"parent": {"ref": ""}, )") +
        c.binderFields + R"(}}],
            "children": [{"name": "Near", "position": [3, 0, 0]}, {"name": "Far", "position": [9, 0, 0]}]})");
    world().Step();
    if (!c.builtBefore) node.Upgrade();
    StepSeconds(c.goneAt);
    EXPECT_EQ(nav->requests.size(), c.requestsBefore);
    world().Destroy(node.GetObject());
    // The last rebuild would come 6 s after the build, so six more seconds reach past it in each
    // case: from 1.1 s the clock runs to 7.1 s.
    StepSeconds(6.0);
    EXPECT_EQ(nav->requests.size(), c.requestsBefore) << "the nav surface outlives the level";
}

// spawnSpeed 3: Near starts at 1 s, Far at 3 s, the first rebuild at 4 s, the second at 6 s.
INSTANTIATE_TEST_SUITE_P(
    MidWork, VegetationEnd,
    ::testing::Values(DecorEnd{"MidWave", false, R"("spawnSpeed": 3)", 1.1, 0},
                      DecorEnd{"MidWaveShrinking", false, R"("spawnSpeed": 3, "targetState": false)", 1.1, 0},
                      DecorEnd{"BetweenTheRebuilds", false, R"("spawnSpeed": 3)", 4.5, 1},
                      DecorEnd{"BuiltBeforeTheScene", true, R"("spawnSpeed": 3)", 1.0, 1}),
    [](const ::testing::TestParamInfo<DecorEnd>& info) { return info.param.name; });

} // namespace
