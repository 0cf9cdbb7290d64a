// The winch's rules, each on its own in the winch yard: with a bare rope holder moved by hand
// instead of someone walking.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "tests/common/LogCapture.h"
#include "tests/rope/WinchYardFixture.h"

namespace game::testing {

namespace {

class WinchRules : public WinchYardTest {
protected:
    engine::Object* carrier = nullptr;
    RopeHolderComponent* holder = nullptr;

    void MakeCarrier(const glm::vec3& at) {
        carrier = &Make("Carrier");
        carrier->GetTransform().SetPosition(at);
        holder = &carrier->AddComponent<RopeHolderComponent>();
    }
    glm::vec3 RopeRoot() const { return rope->GetTransform().Position(); }
    // The carrier picks the rope up at the winch and carries it next to the parked car: hooked.
    ModelCar& HookCar() {
        ModelCar& car = ParkCar();
        MakeCarrier(RopeRoot() + glm::vec3(1, -0.2f, 0));
        StepFrames(1);
        carrier->GetTransform().SetPosition(spot->GetTransform().Position() + glm::vec3(0, 1, 2.5f));
        // The tail takes the carrier's place in the late pass: the winch sees it a frame on at most.
        StepFrames(2);
        EXPECT_EQ(winch->Car(), &car);
        return car;
    }
};

struct PickCase {
    float distance;
    bool picked;
};
class WinchPickRadius : public WinchRules, public ::testing::WithParamInterface<PickCase> {};

TEST_P(WinchPickRadius, CarrierPicksUpTheStowedEndOnlyWithinTwoUnits) {
    MakeCarrier(RopeRoot() + glm::vec3(GetParam().distance, -1.0f, 0)); // height does not count
    StepFrames(2);
    EXPECT_EQ(rope->IsAttached(), GetParam().picked);
    EXPECT_EQ(holder->Holds(*rope), GetParam().picked);
    EXPECT_EQ(winch->Holder() == holder, GetParam().picked);
}
INSTANTIATE_TEST_SUITE_P(Distances, WinchPickRadius,
                         ::testing::Values(PickCase{0.5f, true}, PickCase{1.9f, true}, PickCase{2.5f, false}));

TEST_F(WinchRules, RopeEndHooksOnlyAnOccupiedSpotWithinItsRadius) {
    MakeCarrier(RopeRoot() + glm::vec3(1, 0, 0));
    StepFrames(1);
    ASSERT_TRUE(rope->IsAttached());
    // Next to the empty spot: nothing to hook; the carrier keeps the rope.
    carrier->GetTransform().SetPosition(spot->GetTransform().Position() + glm::vec3(0, 1, 1));
    StepFrames(2);
    EXPECT_EQ(winch->Car(), nullptr);
    EXPECT_TRUE(rope->IsAttachedTo(holder->Transform()));
    // A car arrives, but the end is 3.5 units off.
    carrier->GetTransform().SetPosition(spot->GetTransform().Position() + glm::vec3(0, 1, 3.5f));
    StepFrames(2);
    ModelCar& car = ParkCar();
    StepFrames(2);
    EXPECT_EQ(winch->Car(), nullptr);
    carrier->GetTransform().SetPosition(spot->GetTransform().Position() + glm::vec3(0, 1, 2.8f));
    StepFrames(2);
    EXPECT_EQ(winch->Car(), &car);
    EXPECT_TRUE(spot->IsEmpty());
    EXPECT_FALSE(holder->Holds(*rope));
    EXPECT_TRUE(rope->IsAttachedTo(car.ropeAnchor->GetTransform()));
}

// dragSpeed by node level: the level's record, 0 when the node is not built.
struct SpeedCase {
    const char* name;
    int initialLevel;
    int upgrades;
    float speed;
};
class WinchDragSpeed : public WinchRules, public ::testing::WithParamInterface<SpeedCase> {
protected:
    void SetUp() override {
        const std::string level = "\"initialLevel\": " + std::to_string(GetParam().initialLevel);
        Load([&](std::string text) {
            const std::string from = "\"initialLevel\": 1";
            text.replace(text.find(from), from.size(), level);
            return text;
        });
    }
};

TEST_P(WinchDragSpeed, HookedCarMovesAtItsLevelsSpeed) {
    auto& node = *Find<ModelLevelNode>("WinchNode");
    for (int i = 0; i < GetParam().upgrades; ++i)
        node.Upgrade();
    ModelCar& car = HookCar();
    const glm::vec3 from = car.GetTransform().Position();
    StepSeconds(1);
    EXPECT_NEAR(glm::length(car.GetTransform().Position() - from), GetParam().speed, 0.1f);
}
INSTANTIATE_TEST_SUITE_P(Levels, WinchDragSpeed,
                         ::testing::Values(SpeedCase{"Unbuilt", 0, 0, 0.0f}, SpeedCase{"LevelOne", 1, 0, 4.0f},
                                           SpeedCase{"LevelTwo", 1, 1, 6.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinchRules, CarAheadOnTheDragLineHoldsTheHookedCarBack) {
    ModelCar& car = HookCar();
    // Another car's body 3 units ahead, towards the winch.
    engine::Object& other = Make("Blocker");
    other.SetLayer(engine::Layers::Cars);
    other.GetTransform().SetPosition(car.GetTransform().Position() + glm::vec3(0, 0, 4.5f));
    auto& body = other.AddComponent<engine::BoxCollider>();
    body.SetSize({1.8f, 1.6f, 4.0f});
    body.SetCenter({0, 0.8f, 0});
    const glm::vec3 from = car.GetTransform().Position();
    StepSeconds(1);
    EXPECT_LT(glm::length(car.GetTransform().Position() - from), 1e-4f);
    world().Destroy(other);
    StepSeconds(1);
    EXPECT_GT(glm::length(car.GetTransform().Position() - from), 3.0f);
}

TEST_F(WinchRules, CarArrivesWithinPresizeOfTheLineAndIsOnItAlignedThreeTenthsLater) {
    ModelCar& car = HookCar();
    const float lineZ = conveyor->GetTransform().Position().z;
    float lastZ = car.GetTransform().Position().z;
    for (int f = 0; f < 600 && winch->Car(); ++f) {
        lastZ = car.GetTransform().Position().z;
        StepFrames(1);
    }
    ASSERT_EQ(winch->Car(), nullptr);
    EXPECT_GT(std::abs(lastZ - lineZ), 3.0f) << "still dragging the frame before";
    EXPECT_TRUE(winch->IsHandingOver());
    EXPECT_TRUE(rope->IsAttached()) << "the rope stays on until the car is on the line";
    const float x = car.GetTransform().Position().x;
    StepSeconds(0.2);
    EXPECT_TRUE(conveyor->Cars().empty());
    StepSeconds(0.15);
    ASSERT_EQ(conveyor->Cars().size(), 1u);
    const glm::vec3 at = car.GetTransform().Position();
    EXPECT_NEAR(at.z, lineZ, 1e-3f);
    EXPECT_NEAR(at.x, x, 0.2f) << "only just moved on by the conveyor";
    EXPECT_GT(glm::dot(car.GetTransform().Forward(), conveyor->GetTransform().Forward()), 0.999f);
    EXPECT_FALSE(rope->IsAttached());
}

// The level goes in the middle of the hand-over: nothing left running touches the winch.
TEST_F(WinchRules, WinchDestroyedDuringTheHandOverLeavesTheCarAlone) {
    ModelCar& car = HookCar();
    for (int f = 0; f < 600 && winch->Car(); ++f)
        StepFrames(1);
    ASSERT_TRUE(winch->IsHandingOver());
    world().Destroy(Find<ModelLevelNode>("WinchNode")->GetObject());
    StepFrames(2);
    const glm::vec3 at = car.GetTransform().Position();
    StepSeconds(0.5);
    EXPECT_EQ(car.GetTransform().Position(), at);
    EXPECT_TRUE(conveyor->Cars().empty());
}

TEST_F(WinchRules, WinchWithoutARopeSaysSoOnce) {
    engine::testing::LogCapture log;
    engine::Object& o = Make("BareWinch");
    o.AddComponent<ModelWinch>();
    StepFrames(3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "no ModelNodedRope"), 1);
}

} // namespace

} // namespace game::testing
