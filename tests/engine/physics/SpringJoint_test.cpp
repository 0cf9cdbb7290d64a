#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/RopeLink.h"
#include "engine/core/Layers.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

// The rope as the game builds it: a kinematic root body, then `links` bodies each hanging on the
// one before by a spring of 100 N/m, damper 10, mass 0.1 kg, all created at the root.
class RopeChain : public physics_test::PhysicsFixture {
protected:
    static constexpr int kLinks = 16;
    const glm::vec3 root{0.0f, 10.0f, 0.0f};
    Rigidbody* rootBody = nullptr;
    std::vector<Rigidbody*> links;

    void Build(bool kinematicTail) {
        Object& r = Make("Rope", root, Layers::Rope);
        rootBody = &r.AddComponent<Rigidbody>();
        rootBody->SetKinematic(true);
        Rigidbody* previous = rootBody;
        for (int i = 0; i < kLinks; ++i) {
            Object& o = Make("Link" + std::to_string(i), root, Layers::Rope);
            auto* body = &engine::testing::MakeRopeLink(o, previous);
            links.push_back(body);
            previous = body;
        }
        if (kinematicTail) links.back()->SetKinematic(true);
    }

    glm::vec3 At(int i) const { return links[size_t(i)]->GetTransform().Position(); }
    float MaxSpeed() const {
        float v = 0;
        for (const Rigidbody* b : links)
            v = std::max(v, glm::length(b->Velocity()));
        return v;
    }
    // Every link finite and within `radius` of the root.
    ::testing::AssertionResult Contained(float radius) {
        for (int i = 0; i < kLinks; ++i) {
            const glm::vec3 p = At(i);
            if (!physics_test::Finite(p) || glm::length(p - root) > radius)
                return ::testing::AssertionFailure()
                       << "link " << i << " at (" << p.x << ", " << p.y << ", " << p.z << ") at "
                       << world.GetTime().ScaledTime() << " s";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(RopeChain, HangingChainSettlesOverTenMinutesWithTheSpringsStretch) {
    Build(false);
    EXPECT_EQ(Physics().BodyCount(), 0u); // nothing built before the first sync
    Physics().IgnoreLayerCollision(Layers::Rope, Layers::Rope);
    for (int second = 0; second < 600; ++second) {
        Seconds(1);
        ASSERT_TRUE(Contained(5.0f));
    }
    EXPECT_EQ(Physics().BodyCount(), size_t(kLinks + 1));
    EXPECT_EQ(Physics().JointCount(), size_t(kLinks));
    EXPECT_EQ(Physics().LastSubsteps(), 1); // overdamped springs (10 Ns/m, critical 6.3) need no substeps
    EXPECT_LT(MaxSpeed(), 0.01f);
    // Spring i carries the weight of the links below it: the drop of the last link is
    // sum over k = 1..16 of k * 0.1 kg * 9.81 / 100 = 1.33 m. A softened spring hangs metres lower.
    const float drop = root.y - At(kLinks - 1).y;
    EXPECT_NEAR(drop, 136 * 0.1f * 9.81f / 100.0f, 0.15f);
    // It hangs straight down, each link below the one before.
    for (int i = 0; i < kLinks; ++i) {
        EXPECT_NEAR(At(i).x, 0.0f, 1e-3f);
        EXPECT_NEAR(At(i).z, 0.0f, 1e-3f);
        if (i > 0) {
            EXPECT_LT(At(i).y, At(i - 1).y);
        }
    }
}

TEST_F(RopeChain, ChainFollowsAMovingKinematicTail) {
    Build(true);
    Object& tail = links.back()->GetObject();
    // The anchor walks a circle of radius 4, three metres below the root, at 3 m/s for five
    // minutes, then stands still.
    const float radius = 4.0f, speed = 3.0f;
    auto anchor = [&](float t) {
        const float a = t * speed / radius;
        return root + glm::vec3(radius * std::cos(a), -3.0f, radius * std::sin(a));
    };
    float t = 0;
    for (int frame = 0; frame < 15000; ++frame) {
        t += kStep;
        tail.GetTransform().SetPosition(anchor(t));
        world.Step();
        if (frame % 50 == 0) {
            ASSERT_TRUE(Contained(8.0f));
            if (frame > 100) { // the neighbour of the tail keeps up with it
                ASSERT_LT(glm::length(At(kLinks - 2) - At(kLinks - 1)), 0.6f) << "at frame " << frame;
            }
        }
    }
    EXPECT_EQ(tail.GetTransform().Position(), anchor(t));
    EXPECT_GT(glm::length(links.back()->Velocity()), 0.9f * speed); // the kinematic tail moved smoothly
    Seconds(30);
    ASSERT_TRUE(Contained(8.0f));
    EXPECT_LT(MaxSpeed(), 0.05f);
    // Stretched between root and tail, the links lie near the straight line between them.
    const glm::vec3 end = anchor(t);
    for (int i = 0; i < kLinks - 1; ++i) {
        const glm::vec3 expected = glm::mix(root, end, float(i + 1) / float(kLinks));
        EXPECT_LT(glm::length(At(i) - expected), 0.5f) << "link " << i;
    }
}

using SpringJointTest = physics_test::PhysicsFixture;

TEST_F(SpringJointTest, SpringToAWorldPointHoldsTheWeightByItsStiffness) {
    // 1 kg on 100 N/m hangs 9.81 / 100 m below the point where it was joined.
    Object& o = Make("Weight", {2, 5, 0});
    auto& joint = o.AddComponent<SpringJoint>();
    joint.SetSpring(100);
    joint.SetDamper(5);
    Seconds(10);
    EXPECT_NEAR(o.GetTransform().Position().y, 5.0f - 0.0981f, 2e-3f);
    EXPECT_NEAR(o.GetTransform().Position().x, 2.0f, 1e-4f);
    EXPECT_EQ(joint.ConnectedAnchor(), glm::vec3(2, 5, 0));
}

// However stiff, soft or damped against its body, a spring settles where its stiffness holds the
// weight: stiff ones are solved with the body, soft ones are a force, and those between are solved
// with extra damping.
TEST_F(SpringJointTest, EveryKindOfSpringHoldsItsWeightAtItsStretch) {
    struct Case {
        const char* name;
        float spring, damper, mass;
    };
    const Case cases[] = {
        {"rope link", 100, 10, 0.1f},      // stiff against 0.1 kg
        {"between", 100, 2, 0.06f},        // solved, damped more than asked
        {"soft", 100, 5, 1},               // a force
        {"very stiff", 10000, 1000, 0.1f}, // would have taken hundreds of substeps explicitly
        {"heavy", 2000, 300, 50},          // a force, 25 cm of stretch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& o = Make(std::string("Weight ") + c.name, {2, 5, 0});
        auto& joint = o.AddComponent<SpringJoint>();
        joint.SetSpring(c.spring);
        joint.SetDamper(c.damper);
        o.GetComponent<Rigidbody>()->SetMass(c.mass);
        o.GetComponent<Rigidbody>()->SetDrag(0);
        Seconds(20);
        const glm::vec3 p = o.GetTransform().Position();
        const float stretch = c.mass * 9.81f / c.spring;
        EXPECT_NEAR(p.y, 5.0f - stretch, std::max(2e-3f, 0.01f * stretch));
        EXPECT_NEAR(p.x, 2.0f, 1e-4f);
        EXPECT_LT(glm::length(o.GetComponent<Rigidbody>()->Velocity()), 1e-3f);
        world.Destroy(o);
    }
}

// A lightly damped spring keeps swinging at its own rate: 1 kg on 100 N/m swings at 10 rad/s and
// loses e^(-c t / 2m) of its swing, not the much more a step solved implicitly would take.
TEST_F(SpringJointTest, LightlyDampedSpringSwingsAtItsRate) {
    Object& o = Make("Swing", {0, 5, 0});
    auto& joint = o.AddComponent<SpringJoint>();
    joint.SetSpring(100);
    joint.SetDamper(0.2f);
    auto& body = *o.GetComponent<Rigidbody>();
    body.SetDrag(0);
    Frames(1);
    // Pulled 0.5 m sideways and let go.
    o.GetTransform().SetPosition({0.5f, 5.0f - 0.0981f, 0});
    body.SetVelocity(glm::vec3(0));
    float t = 0, lastX = 0.5f, peak = 0;
    std::vector<float> crossings; // times x passes 0 from + to -
    while (t < 3.0f) {
        Frames(1);
        t += 0.02f;
        const float x = o.GetTransform().Position().x;
        if (lastX > 0 && x <= 0) crossings.push_back(t);
        if (t > 2.5f) peak = std::max(peak, std::abs(x));
        lastX = x;
    }
    ASSERT_GE(crossings.size(), 4u);
    const float period = (crossings.back() - crossings.front()) / float(crossings.size() - 1);
    EXPECT_NEAR(period, 2 * 3.14159f / 10.0f, 0.03f);
    // e^(-0.2 * 2.75 / 2) = 0.76 of 0.5 m left after 2.5 to 3 s.
    EXPECT_GT(peak, 0.33f);
    EXPECT_LT(peak, 0.42f);
}

TEST_F(SpringJointTest, JointWaitsForItsConnectedBodyAndLetsGoWhenItIsDisabled) {
    Object& a = Make("A", {0, 5, 0});
    auto& anchor = a.AddComponent<Rigidbody>();
    anchor.SetKinematic(true);
    a.SetActive(false);
    Object& b = Make("B", {0, 5, 0});
    auto& joint = b.AddComponent<SpringJoint>();
    joint.SetConnectedBody(&anchor);
    joint.SetSpring(200);
    joint.SetDamper(10);
    Seconds(0.5f);
    EXPECT_EQ(Physics().JointCount(), 0u);
    EXPECT_LT(b.GetTransform().Position().y, 4.0f); // falling freely
    b.GetTransform().SetPosition({0, 5, 0});
    b.GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0.0f));
    a.SetActive(true);
    Seconds(3);
    EXPECT_EQ(Physics().JointCount(), 1u);
    EXPECT_NEAR(b.GetTransform().Position().y, 5.0f - 9.81f / 200.0f, 0.01f);
    joint.SetEnabled(false);
    EXPECT_EQ(Physics().JointCount(), 0u);
    Seconds(0.5f);
    EXPECT_LT(b.GetTransform().Position().y, 4.0f);
}

} // namespace

namespace {

TEST_F(RopeChain, StowingAndReleasingTheChainKeepsItsJoints) {
    Build(true);
    Object& tail = links.back()->GetObject();
    auto setChainKinematic = [&](bool kinematic) {
        for (int i = 0; i < kLinks - 1; ++i)
            links[size_t(i)]->SetKinematic(kinematic);
    };
    setChainKinematic(true); // stowed: everything held at the root
    tail.GetTransform().SetPosition(root + glm::vec3(3, -2, 0));
    Seconds(1);
    EXPECT_EQ(At(5), root);
    setChainKinematic(false); // out: the chain hangs between root and tail
    Seconds(10);
    EXPECT_EQ(Physics().JointCount(), size_t(kLinks));
    EXPECT_LT(MaxSpeed(), 0.05f);
    const glm::vec3 middle = At(kLinks / 2 - 1);
    EXPECT_LT(glm::length(middle - glm::mix(root, At(kLinks - 1), 0.5f)), 0.5f);
    setChainKinematic(true); // held where it hangs
    Seconds(1);
    EXPECT_EQ(At(kLinks / 2 - 1), middle);
}

TEST_F(SpringJointTest, TemplateInstancesJoinTheirOwnBodies) {
    Object& prefab = world.CreateTemplate("Hook");
    auto& holder = prefab.AddComponent<Rigidbody>();
    holder.SetKinematic(true);
    Object& weight = world.CreateObject("Weight", &prefab);
    weight.GetTransform().SetLocalPosition({0, 0, 0});
    weight.AddComponent<SpringJoint>().SetConnectedBody(&holder);
    weight.GetComponent<SpringJoint>()->SetSpring(200);
    for (float x : {0.0f, 10.0f}) {
        Object& copy = world.Instantiate(prefab, {x, 5, 0}, glm::quat(1, 0, 0, 0));
        EXPECT_EQ(copy.GetTransform().GetChild(0)->GetObject().GetComponent<SpringJoint>()->ConnectedBody(),
                  copy.GetComponent<Rigidbody>());
    }
    Seconds(5);
    EXPECT_EQ(Physics().JointCount(), 2u);
    for (Object* o : world.ActiveScene().RootObjects()) {
        const glm::vec3 p = o->GetTransform().GetChild(0)->Position();
        EXPECT_NEAR(p.x, o->GetTransform().Position().x, 1e-3f);
        EXPECT_NEAR(p.y, 5 - 9.81f / 200, 0.02f);
    }
}

} // namespace

namespace {

TEST_F(SpringJointTest, DestroyingTheConnectedBodyLetsGo) {
    Object& a = Make("A", {10, 5, 0});
    a.AddComponent<Rigidbody>().SetKinematic(true);
    Object& b = Make("B", {10, 5, 0});
    b.AddComponent<SpringJoint>().SetConnectedBody(a.GetComponent<Rigidbody>());
    Seconds(1);
    EXPECT_EQ(Physics().JointCount(), 1u);
    world.Destroy(a);
    Seconds(1);
    EXPECT_EQ(Physics().JointCount(), 0u);
    // Falling freely, not pulled towards the old anchor read as a world point (the origin).
    EXPECT_NEAR(b.GetTransform().Position().x, 10.0f, 1e-4f);
    EXPECT_LT(b.GetTransform().Position().y, 1.0f);
}

} // namespace
