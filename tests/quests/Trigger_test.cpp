/*
 * Checks how the trigger system turns the position of an invoker relative to hitboxes into Enter,
 * Stay and Exit signals, which reach a model method chosen by name. The fixture puts the hitboxes
 * under an object with a recording model and gives the player an invoker. A test moves the player
 * or changes a box, steps the world once, and then takes the recorded signals. Taking empties the
 * record, so each comparison covers only the frames since the last one.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "quests/ServiceTriggerSystem.h"
#include "quests/TriggerHitbox.h"
#include "quests/TriggerInvoker.h"
#include "tests/common/TestWorld.h"

namespace test {

// Records each signal as the box's name and the state, for example "A:Enter", so that a test can
// compare a whole frame with a list of strings.
struct ModelZone : game::ModelBehaviour {
    std::vector<std::string> signals;
    void TriggerUpgrade(game::SignalTrigger s) {
        signals.push_back(s.Trigger->GetObject().Name() + ":" + std::string(engine::EnumName(s.State)));
    }
    // Hitboxes refer to the method by this string, so it must match the one that Box puts in their
    // method field.
    static void Describe(engine::TypeBuilder<ModelZone>& t) {
        t.Base<game::ModelBehaviour>().Method<&ModelZone::TriggerUpgrade>("TriggerUpgrade");
    }
};

} // namespace test
GS_REGISTER_TYPE(test::ModelZone)

namespace {

using Log = std::vector<std::string>;

class TriggerTest : public engine::testing::TestWorld {
protected:
    // Members are initialised in the order they are declared: model needs zoneObject to exist, and
    // the constructor's body needs player.
    engine::Object& zoneObject = Make("zones");
    test::ModelZone& model = zoneObject.AddComponent<test::ModelZone>();
    engine::Object& player = Make("player");
    TriggerTest() {
        Make("system").AddComponent<game::ServiceTriggerSystem>();
        player.AddComponent<game::TriggerInvoker>();
    }
    // Makes a hitbox below the zones object, with its collider on a child of its own. The default
    // size of 2 reaches one unit each way, so a box at x = 10 covers 9 to 11.
    game::TriggerHitbox& Box(const char* name, glm::vec3 at, glm::vec3 size = glm::vec3(2)) {
        engine::Object& o = Make(name, &zoneObject);
        o.GetTransform().SetPosition(at);
        auto& hb = o.AddComponent<game::TriggerHitbox>();
        hb.method = "TriggerUpgrade";
        auto& col = Make("shape", &o).AddComponent<engine::BoxCollider>();
        col.SetSize(size);
        col.GetObject().SetActive(false); // inactive colliders still give bounds
        return hb;
    }
    Log Take() { return std::exchange(model.signals, {}); }
};

TEST_F(TriggerTest, EnterThenStayThenExit) {
    auto& box = Box("A", {10, 0, 0});
    // The test never sets this layer; the hitbox puts its object there itself.
    EXPECT_EQ(box.GetObject().Layer(), engine::Layers::IgnoreRaycast);
    world().Step();
    EXPECT_TRUE(Take().empty());
    player.GetTransform().SetPosition({10.5f, 0, 0});
    world().Step();
    EXPECT_EQ(Take(), (Log{"A:Enter"}));
    world().Step();
    EXPECT_EQ(Take(), (Log{"A:Stay"}));
    player.GetTransform().SetPosition({0, 0, 0});
    world().Step();
    EXPECT_EQ(Take(), (Log{"A:Exit"}));
    world().Step();
    EXPECT_TRUE(Take().empty());
}

// Both boxes hold the player at the origin. One loses its component and the other its whole
// object, and both still owe an Exit. They come in separate frames; which comes first is left
// open, so only their difference is checked.
TEST_F(TriggerTest, BoxesSwitchedOffWhileInsideExitOnePerFrame) {
    auto& a = Box("A", {0, 0, 0});
    auto& b = Box("B", {0.5f, 0, 0});
    world().Step();
    Take();
    a.SetEnabled(false);
    b.GetObject().SetActive(false);
    world().Step();
    const Log first = Take();
    ASSERT_EQ(first.size(), 1u);
    world().Step();
    const Log second = Take();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0], second[0]);
    world().Step();
    EXPECT_TRUE(Take().empty());
}

// Turned by 45 degrees, the slab's bounds reach 2 * 0.707 + 0.1 * 0.707, about 1.48, along x and
// z, so a player at 1.2 on both is inside.
TEST_F(TriggerTest, ARotatedBoxIsTestedAgainstItsEnclosingAxisAlignedBox) {
    auto& box = Box("R", {0, 0, 0}, {4, 2, 0.2f});
    box.GetTransform().SetLocalEulerAngles({0, 45, 0});
    player.GetTransform().SetPosition({1.2f, 0, 1.2f}); // outside the thin slab, inside its bounds
    world().Step();
    EXPECT_EQ(Take(), (Log{"R:Enter"}));
}

// An invoker with a footprint counts once the circle touches the box seen from above, and only
// within the box's height; without one it is the point test.
TEST_F(TriggerTest, AFootprintTouchingTheBoxCounts) {
    Box("F", {0, 0, 0}); // x and z from -1 to 1, y from -1 to 1
    auto& invoker = *player.GetComponent<game::TriggerInvoker>();
    // With radius 0.3, a gap of 0.25 to the side touches and 0.35 doesn't. At the corner the gap
    // is diagonal: 0.2 on both axes gives 0.28 and counts, 0.25 on both gives 0.35 and doesn't.
    // With radius 0 the edge itself, x = 1, is still inside.
    struct Case {
        float radius;
        glm::vec3 at;
        bool inside;
    } cases[] = {
        {0.3f, {1.25f, 0, 0}, true},      {0.3f, {1.35f, 0, 0}, false},   {0.3f, {1.2f, 0, -1.2f}, true},
        {0.3f, {1.25f, 0, 1.25f}, false}, {0.3f, {0.5f, 1.2f, 0}, false}, {0.0f, {1.0f, 0, 0}, true},
        {0.0f, {1.01f, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "radius " << c.radius << " at " << c.at.x << ", " << c.at.y << ", " << c.at.z);
        invoker.radius = c.radius;
        player.GetTransform().SetPosition(c.at);
        world().Step();
        EXPECT_EQ(Take(), c.inside ? Log{"F:Enter"} : Log{});
        // Leaves the box and drops the Exit, as the next case would otherwise see Stay instead of
        // Enter.
        player.GetTransform().SetPosition({10, 0, 0});
        world().Step();
        Take();
    }
}

// Unlike a box that is switched off, a destroyed one gives no Exit.
TEST_F(TriggerTest, ADestroyedBoxIsForgottenWithoutACall) {
    auto& box = Box("D", {0, 0, 0});
    world().Step();
    Take();
    world().Destroy(box.GetObject());
    // Completes the destruction before the next step, so the system never runs with the box half
    // gone.
    world().FlushDestroyed();
    StepFrames(3);
    EXPECT_TRUE(Take().empty());
}

} // namespace
