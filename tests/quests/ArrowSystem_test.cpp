// Floor arrows and the tutor pointer, alone and led by the quest queue.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "quests/ServiceArrowSystem.h"
#include "quests/ServiceQuestQueue.h"
#include "quests/TutorPointer.h"
#include "tests/common/FakeServices.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace game;

// The two small templates must be loaded before MakeSystem, whose own template names them by path.
// The constructor and destructor both clear the templates and preferences, so neither an earlier
// test nor this one leaves anything behind for the next.
class ArrowSystemTest : public engine::testing::TestWorld {
protected:
    ArrowSystemTest() {
        engine::Prefs::Get().DeleteAll();
        auto& assets = engine::AssetDatabase::Get();
        assets.ForgetTemplates();
        assets.LoadTemplateText("templates/TestArrow",
                                R"({"name": "Arrow", "components": [{"LineRenderer": {}}]})");
        assets.LoadTemplateText("templates/TestPointer",
                                R"({"name": "Pointer", "components": [{"TutorPointer": {}}]})");
        player = &Make("Player").AddComponent<game::testing::FakePlayer>();
    }
    ~ArrowSystemTest() override {
        engine::AssetDatabase::Get().ForgetTemplates();
        engine::Prefs::Get().DeleteAll();
    }

    // fields is a piece of JSON without a trailing comma; the separator is added only when it is
    // not empty, since a leading comma would break the object. The returned reference lasts as
    // long as the instance, which a test may destroy.
    ServiceArrowSystem& MakeSystem(const char* fields = "") {
        const std::string text =
            std::string(R"({"name": "Arrows", "components": [{"ServiceArrowSystem": {)") + fields +
            (*fields ? ", " : "") +
            R"("arrowPrefab": {"template": "templates/TestArrow"},
                                    "tutorPointer": {"template": "templates/TestPointer"}}}]})";
        engine::Object& tpl = engine::AssetDatabase::Get().LoadTemplateText("templates/TestArrows", text);
        return *world().Instantiate(tpl).GetComponent<ServiceArrowSystem>();
    }
    engine::Object& Target(const char* name, glm::vec3 at) {
        engine::Object& o = Make(name);
        o.GetTransform().SetPosition(at);
        return o;
    }
    void PlayerAt(glm::vec3 at) { player->GetTransform().SetPosition(at); }

    game::testing::FakePlayer* player = nullptr;
};

TEST_F(ArrowSystemTest, AnArrowRunsFromJustAheadOfTheAnchorToJustShortOfTheRaisedTargetAtOneHeight) {
    ServiceArrowSystem& arrows = MakeSystem();
    EXPECT_EQ(Locator::Resolve<IArrowSystem>(), &arrows);
    engine::Object& anchor = Make("Anchor");
    // No SetAnchor call is needed in this test; the component does that job, so only the target
    // has to be added by hand.
    anchor.AddComponent<ArrowAnchor>(); // hands itself over when enabled
    engine::Object& target = Target("Target", {10, 0, 0});
    const engine::Ref<engine::Object> list[] = {&target};
    arrows.Add(list);
    world().Step();
    engine::LineRenderer* line = arrows.ArrowOf(target);
    ASSERT_TRUE(line);
    ASSERT_EQ(line->PositionCount(), 2);
    // The vector to the raised target is (10, 3, 0), with length sqrt(100 + 9), about 10.44. One
    // unit along it covers about 0.958 in x, so the line runs from x = 0.958 to x = 9.042. The 3
    // units of height shorten the step in x but do not show in the line, whose ends both stay at y
    // = 1.
    const float step = 10.0f / std::sqrt(109.0f); // 1 unit towards (10, 3, 0), along x
    EXPECT_NEAR(line->GetPosition(0).x, step, 1e-4f);
    EXPECT_FLOAT_EQ(line->GetPosition(0).y, 1.0f);
    EXPECT_NEAR(line->GetPosition(0).z, 0.0f, 1e-5f);
    EXPECT_NEAR(line->GetPosition(1).x, 10.0f - step, 1e-4f);
    EXPECT_FLOAT_EQ(line->GetPosition(1).y, 1.0f);
}

TEST_F(ArrowSystemTest, AddIsIdempotentAndRemoveReturnsTheLineToItsPool) {
    ServiceArrowSystem& arrows = MakeSystem();
    engine::Object& a = Target("A", {4, 0, 0});
    engine::Object& b = Target("B", {0, 0, 4});
    const engine::Ref<engine::Object> both[] = {&a, &b};
    arrows.Add(both);
    // Repeated adds are not counted: after three of them, one Remove is enough to take an arrow
    // away.
    arrows.Add(both);
    arrows.Add(both);
    EXPECT_EQ(arrows.ArrowCount(), 2u);
    const engine::Ref<engine::Object> justA[] = {&a};
    arrows.Remove(justA);
    arrows.Remove(justA);
    EXPECT_EQ(arrows.ArrowCount(), 1u);
    EXPECT_FALSE(arrows.ArrowOf(a));
    EXPECT_TRUE(arrows.ArrowOf(b));
    // A has no arrow by now, so this also shows that a list may name targets that are already gone
    // from the system.
    arrows.Remove(both);
    EXPECT_EQ(arrows.ArrowCount(), 0u);
    // Both lines are back in the pool, and the next arrows reuse them.
    arrows.Add(both);
    // The line's parent holds the pooled lines. Two children after the second round mean that no
    // third line was created.
    EXPECT_EQ(arrows.ArrowOf(a)->GetObject().Parent()->GetTransform().ChildCount(), 2u);
}

TEST_F(ArrowSystemTest, DestroyingTheSystemMidQuestPutsItsArrowsAndPointersAway) {
    ServiceArrowSystem& arrows = MakeSystem();
    engine::Object& anchor = Make("Anchor");
    arrows.SetAnchor(anchor);
    PlayerAt({0, 0, 0});
    // 30 units from the player is beyond the compass distance, so the pointer starts out as a
    // compass.
    engine::Object& a = Target("A", {30, 0, 0});
    const engine::Ref<engine::Object> justA[] = {&a};
    arrows.Add(justA);
    arrows.AddPointer(a);
    StepFrames(2);
    // The distance drops to 4 units and the pointer begins to leave the compass pose. At a rate of
    // 1.5 per second it is about 0.45 of the way after 0.3 s, so the system is destroyed in the
    // middle of the change.
    PlayerAt({26, 0, 0}); // the change to target pose is under way
    StepSeconds(0.3);
    ASSERT_GT(arrows.PointerOf(a)->moveStates, 0.0f);
    // References are kept because the system that could look these objects up is about to go; they
    // also tell whether the objects survived it.
    const engine::Ref<engine::Object> line(&arrows.ArrowOf(a)->GetObject());
    const engine::Ref<engine::Object> pointer(&arrows.PointerOf(a)->GetObject());
    world().Destroy(arrows.GetObject());
    StepFrames(2);
    // The pools live on in the persistent scene, so whatever is still out would be drawn on.
    ASSERT_TRUE(line && pointer);
    // Put away means inactive but still alive, ready for the next system to take.
    EXPECT_FALSE(line->ActiveSelf());
    EXPECT_FALSE(pointer->ActiveSelf());
    EXPECT_EQ(Locator::Resolve<IArrowSystem>(), nullptr);
    // The next level's system reuses them, the pointer without the pose change it was cut off in.
    ServiceArrowSystem& next = MakeSystem();
    // Only 2 units from the player at x = 26, so the reused pointer has to start in target pose
    // although it was put away while half turned.
    engine::Object& b = Target("B", {28, 0, 0});
    const engine::Ref<engine::Object> justB[] = {&b};
    next.Add(justB);
    next.AddPointer(b);
    EXPECT_EQ(&next.ArrowOf(b)->GetObject(), line.Get());
    TutorPointer& reused = *next.PointerOf(b);
    EXPECT_EQ(&reused.GetObject(), pointer.Get());
    EXPECT_FALSE(reused.compass);
    // Progress left over from the last use would make the pointer finish a pose change that nobody
    // started.
    EXPECT_FLOAT_EQ(reused.moveStates, 0.0f);
    StepFrames(1);
    EXPECT_EQ(reused.GetTransform().Position(), glm::vec3(28, 0, 0)) << "straight at its near target";
}

TEST_F(ArrowSystemTest, ArrowsStayPutWithoutAnAnchorAndADestroyedTargetLosesItsArrowQuietly) {
    ServiceArrowSystem& arrows = MakeSystem();
    engine::Object& a = Target("A", {4, 0, 0});
    engine::Object& b = Target("B", {0, 0, 4});
    const engine::Ref<engine::Object> both[] = {&a, &b};
    arrows.Add(both);
    StepFrames(2);
    // The fixture does have a player, but a player alone does not serve as the anchor. The arrow
    // exists and its points keep their initial zeros.
    EXPECT_EQ(arrows.ArrowOf(a)->GetPosition(0), glm::vec3(0.0f)) << "no anchor: not moved";
    // Nobody calls Remove for A; the system has to notice by itself that the target is gone and
    // still keep B's arrow.
    world().Destroy(a);
    StepFrames(3);
    EXPECT_EQ(arrows.ArrowCount(), 1u);
    EXPECT_TRUE(arrows.ArrowOf(b));
}

TEST_F(ArrowSystemTest, APointerSitsOnANearTargetAndTurnsIntoACompassBeyondCompassDistance) {
    ServiceArrowSystem& arrows = MakeSystem();
    PlayerAt({0, 0, 0});
    engine::Object& near = Target("Near", {5, 0, 0});
    arrows.AddPointer(near);
    // A second add for the same target must not make a second pointer.
    arrows.AddPointer(near);
    EXPECT_EQ(arrows.PointerCount(), 1u);
    TutorPointer* pointer = arrows.PointerOf(near);
    ASSERT_TRUE(pointer);
    StepFrames(5);
    EXPECT_FALSE(pointer->compass) << "5 units is not beyond compassDistance";
    EXPECT_EQ(pointer->GetTransform().Position(), glm::vec3(5, 0, 0));

    // 5.01 units: the change to the compass pose starts and takes 1 / 1.5 s.
    PlayerAt({-0.01f, 0, 0});
    // 0.3 s at 1.5 per second is about 0.45, in the middle of the bounds below. The compass flag
    // changes only when the whole move is done.
    StepSeconds(0.3);
    EXPECT_FALSE(pointer->compass);
    EXPECT_GT(pointer->moveStates, 0.3f);
    EXPECT_LT(pointer->moveStates, 0.6f);
    // Now 0.7 s in total, and 0.7 * 1.5 = 1.05 is past the end: the flag flips and the progress
    // goes back to 0 for the next change.
    StepSeconds(0.4);
    EXPECT_TRUE(pointer->compass);
    EXPECT_FLOAT_EQ(pointer->moveStates, 0.0f);
    // One more frame, so that the position is computed in the finished compass pose.
    StepFrames(1);
    // The point lies 6 units from the player towards the target and 1 unit up: -0.01 + 6 = 5.99 in
    // x, and 1 in y.
    const glm::vec3 c = ServiceArrowSystem::CompassPoint({-0.01f, 0, 0}, {5, 0, 0});
    EXPECT_NEAR(glm::distance(pointer->GetTransform().Position(), c), 0.0f, 1e-4f);
    EXPECT_NEAR(c.x, 5.99f, 1e-4f);
    EXPECT_FLOAT_EQ(c.y, 1.0f);
    // In compass pose the pointer's forward is world up and its up points back at the player.
    EXPECT_NEAR(glm::dot(pointer->GetTransform().Forward(), glm::vec3(0, 1, 0)), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(pointer->GetTransform().Up(), glm::vec3(-1, 0, 0)), 1.0f, 1e-4f);

    // A pointer made for a far target starts in compass pose.
    engine::Object& far = Target("Far", {0, 0, 30});
    arrows.AddPointer(far);
    EXPECT_TRUE(arrows.PointerOf(far)->compass);
    arrows.RemovePointer(far);
    // Removing a pointer that is no longer there does nothing, and the near target keeps its own.
    arrows.RemovePointer(far);
    EXPECT_EQ(arrows.PointerCount(), 1u);
}

TEST(ArrowGeometry, SphericalInterpolationOfPositionsKeepsMagnitudesLinearAndDirectionsOnTheArc) {
    // The lengths 2 and 4 blend to 3, while the direction turns 45 degrees, so x and y are both
    // about 2.12. A straight blend would give (1, 2, 0) instead.
    const glm::vec3 mid = ServiceArrowSystem::SlerpVector({2, 0, 0}, {0, 4, 0}, 0.5f);
    EXPECT_NEAR(glm::length(mid), 3.0f, 1e-5f);
    EXPECT_NEAR(mid.x, mid.y, 1e-5f) << "halfway along the quarter arc";
    EXPECT_EQ(ServiceArrowSystem::CompassPoint({1, 0, 1}, {1, 0, 1}), glm::vec3(1, 1, 1))
        << "no direction: straight up one unit";
}

// The queue shows the current quest's targets, and the next quest starts with none of them.
TEST_F(ArrowSystemTest, TheArrowsFollowTheCurrentQuestsTargetsAndClearBetweenQuests) {
    // Made before the level, so that the queue has a system to hand its targets to when the first
    // quest begins.
    ServiceArrowSystem& arrows = MakeSystem();
    PlayerAt({0, 0, 0});
    // Targets are named by id within the template and resolved to objects of the instance. The
    // quests run in the order of the children, GoBack and then GoLeft; GoLeft lists no targets.
    engine::Object& tpl = engine::AssetDatabase::Get().LoadTemplateText("templates/TestLevel", R"(
        {"name": "Level", "children": [
          {"name": "PileA", "id": "a", "position": [10, 0, 0]},
          {"name": "PileB", "id": "b", "position": [0, 0, 10]},
          {"name": "Quests", "components": [{"ServiceQuestQueue": {}}], "children": [
            {"name": "GoBack", "position": [0, 0, -20], "components": [
              {"QuestVisitTrigger": {"radius": 1, "autoClaim": true, "arrowTargets": [{"id": "a"}, {"id": "b"}]}}]},
            {"name": "GoLeft", "position": [-12, 0, 0], "components": [
              {"QuestVisitTrigger": {"radius": 1, "autoClaim": true}}]}]}]})");
    engine::Object& level = world().Instantiate(tpl);
    engine::Object& a = level.GetTransform().Find("PileA")->GetObject();
    engine::Object& b = level.GetTransform().Find("PileB")->GetObject();
    engine::Object& left = level.GetTransform().Find("Quests/GoLeft")->GetObject();
    StepFrames(2);
    // Every listed target gets an arrow, but only the first gets a pointer.
    EXPECT_EQ(arrows.ArrowCount(), 2u);
    EXPECT_TRUE(arrows.ArrowOf(a));
    EXPECT_TRUE(arrows.ArrowOf(b));
    EXPECT_EQ(arrows.PointerCount(), 1u);
    EXPECT_TRUE(arrows.PointerOf(a)) << "the pointer marks the first target";

    PlayerAt({0, 0, -20}); // the first quest is done and claims itself
    // This frame ends the first quest and must already show nothing of it; the next quest's arrows
    // come a frame later, which is why the two steps are checked apart.
    world().Step();
    EXPECT_EQ(arrows.ArrowCount(), 0u) << "nothing of the first quest is left";
    EXPECT_EQ(arrows.PointerCount(), 0u);
    world().Step();
    EXPECT_EQ(arrows.ArrowCount(), 1u);
    EXPECT_TRUE(arrows.ArrowOf(left)) << "a visit quest without targets points at the place to visit";
    EXPECT_TRUE(arrows.PointerOf(left));

    // Reaching the last quest's place ends the list, and with no quest to follow the arrows must
    // stay cleared.
    PlayerAt({-12, 0, 0});
    StepFrames(2);
    EXPECT_EQ(arrows.ArrowCount(), 0u) << "after the last quest";
    EXPECT_EQ(arrows.PointerCount(), 0u);
}

} // namespace
