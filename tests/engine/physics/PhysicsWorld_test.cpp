#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/RopeLink.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

constexpr float kG = 9.81f;
constexpr float kFrame = 0.02f; // the fixture's step

// Starting at rest, a body falls g h^2 (1 + 2 + ... + n) in n substeps of h = dt / n.
float DropInOneStep(int substeps) {
    const float h = kFrame / float(substeps);
    return kG * h * h * float(substeps * (substeps + 1) / 2);
}

// A chain (a kinematic root and four links on stiff, lightly damped springs, which must swing
// and so substep) and bodies joined to it or to each other by springs too weak to matter in one
// frame: how far each falls in its first frame tells how many substeps it took.
class IslandSubsteps : public physics_test::PhysicsFixture {
protected:
    // 100 N/m on 0.1 kg, far below critical damping (6.3 Ns/m): sqrt(k/m) h = 0.25 asks for
    // substeps of 7.9 ms, three to the 20 ms frame.
    static constexpr float kSwingDamper = 0.5f;
    static constexpr int kChainSubsteps = 3;
    Rigidbody* root = nullptr;
    Rigidbody* lastLink = nullptr;

    void SetUp() override {
        Physics().IgnoreLayerCollision(Layers::Rope, Layers::Rope);
        Object& r = Make("Root", {0, 10, 0}, Layers::Rope);
        root = &r.AddComponent<Rigidbody>();
        root->SetKinematic(true);
        Rigidbody* previous = root;
        for (int i = 0; i < 4; ++i) {
            previous = &engine::testing::MakeRopeLink(Make("Link", {0, 10, 0}, Layers::Rope), previous);
            previous->GetComponent<SpringJoint>()->SetDamper(kSwingDamper);
        }
        lastLink = previous;
    }

    // A body of 1 kg at `at` without a collider, joined to `to` (null: to nothing) by a weak spring.
    Rigidbody& Weight(const std::string& name, const glm::vec3& at, Rigidbody* to) {
        Object& o = Make(name, at);
        auto& body = o.AddComponent<Rigidbody>();
        if (to) {
            auto& joint = o.AddComponent<SpringJoint>();
            joint.SetConnectedBody(to);
            joint.SetSpring(1e-4f);
            joint.SetDamper(0);
        }
        return body;
    }
};

TEST_F(IslandSubsteps, OnlyBodiesJoinedToAStiffSpringSubstep) {
    Rigidbody& free = Weight("Free", {20, 5, 0}, nullptr);
    Rigidbody& onRope = Weight("OnRope", {3, 5, 0}, lastLink);
    Rigidbody& onOnRope = Weight("OnOnRope", {6, 5, 0}, &onRope); // joined through another body
    Rigidbody& onFree = Weight("OnFree", {-20, 5, 0}, &free);
    Rigidbody& onRoot = Weight("OnRoot", {-3, 5, 0}, root); // a kinematic body joins no island
    struct Case {
        Rigidbody* body;
        int substeps;
    };
    const Case cases[] = {
        {&free, 1}, {&onRope, kChainSubsteps}, {&onOnRope, kChainSubsteps}, {&onFree, 1}, {&onRoot, 1}};
    std::vector<float> before;
    for (const Case& c : cases)
        before.push_back(c.body->GetTransform().Position().y);
    Frames(1);
    EXPECT_EQ(Physics().LastSubsteps(), kChainSubsteps);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float drop = before[i] - cases[i].body->GetTransform().Position().y;
        EXPECT_NEAR(drop, DropInOneStep(cases[i].substeps), 2e-5f)
            << cases[i].body->GetObject().Name() << " should take " << cases[i].substeps << " substeps";
    }
    // Cutting the body loose from the rope puts it back on the frame's own step.
    onRope.GetComponent<SpringJoint>()->SetEnabled(false);
    onRope.SetVelocity(glm::vec3(0.0f));
    onOnRope.SetVelocity(glm::vec3(0.0f));
    const float y = onOnRope.GetTransform().Position().y;
    Frames(1);
    EXPECT_NEAR(y - onOnRope.GetTransform().Position().y, DropInOneStep(1), 2e-5f);
}

TEST_F(IslandSubsteps, MinimumSubstepsStillApplyToEveryBody) {
    Physics().SetMinSubsteps(2);
    Rigidbody& free = Weight("Free", {20, 5, 0}, nullptr);
    Rigidbody& onRope = Weight("OnRope", {3, 5, 0}, lastLink);
    const float y0 = free.GetTransform().Position().y, y1 = onRope.GetTransform().Position().y;
    Frames(1);
    EXPECT_NEAR(y0 - free.GetTransform().Position().y, DropInOneStep(2), 2e-5f);
    EXPECT_NEAR(y1 - onRope.GetTransform().Position().y, DropInOneStep(kChainSubsteps), 2e-5f);
}

// A substepped rope hangs onto a crate that takes one step a frame and stands on the floor: the
// links rest on the crate's top, and the crate carries them without sinking or sliding.
TEST_F(IslandSubsteps, SubsteppedRopeRestsOnABodyThatIsNot) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    BoxCollider& crate = Box("Crate", {0, 1, 4}, glm::vec3(2));
    auto& crateBody = crate.GetObject().AddComponent<Rigidbody>();
    crateBody.SetMass(5);
    Object& r = Make("CrateRoot", {0, 2.5f, 4}, Layers::Rope);
    auto* previous = &r.AddComponent<Rigidbody>();
    previous->SetKinematic(true);
    std::vector<Rigidbody*> links;
    for (int i = 0; i < 16; ++i) {
        previous = &engine::testing::MakeRopeLink(Make("CrateLink", {0, 2.5f, 4}, Layers::Rope), previous);
        links.push_back(previous);
    }
    Seconds(5);
    for (const Rigidbody* link : links)
        EXPECT_GT(link->GetTransform().Position().y, 2.05f) << "a link sank into the crate";
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.0f, 0.02f);
    EXPECT_NEAR(crate.GetTransform().Position().x, 0.0f, 0.02f);
    EXPECT_LT(glm::length(crateBody.Velocity()), 0.01f);
    // Without the crate the rope hangs lower: it was the crate that held it.
    crate.GetObject().SetActive(false);
    Seconds(3);
    EXPECT_LT(links.back()->GetTransform().Position().y, 1.5f);
}

// Ray casts resync only the colliders and bodies whose transforms changed since the last one.
// Each case changes one thing after a first cast and expects the next cast to see it.
TEST(PhysicsWorldSync, RayCastsSeeEveryKindOfChangeSinceTheLastOne) {
    struct Scene {
        World world{std::make_unique<VirtualClock>(0.02)};
        Object* near = nullptr; // a static box on the ray at z = 5
        Object* ball = nullptr; // a dynamic sphere off the ray
        Object* cart = nullptr; // a kinematic box off the ray
        Object* parent = nullptr;
        Object* child = nullptr; // a static box under `parent`, off the ray
        Scene() {
            near = &Place("Near", {0, 0, 5});
            near->AddComponent<BoxCollider>();
            Place("Far", {0, 0, 10}).AddComponent<BoxCollider>();
            ball = &Place("Ball", {20, 0, 3});
            ball->AddComponent<SphereCollider>();
            ball->AddComponent<Rigidbody>().SetUseGravity(false);
            cart = &Place("Cart", {-20, 0, 2});
            cart->AddComponent<BoxCollider>();
            cart->AddComponent<Rigidbody>().SetKinematic(true);
            parent = &Place("Parent", {30, 0, 0});
            child = &world.CreateObject("Child", parent);
            child->GetTransform().SetLocalPosition({0, 0, 4});
            child->AddComponent<BoxCollider>();
        }
        Object& Place(const char* name, const glm::vec3& at) {
            Object& o = world.CreateObject(name);
            o.GetTransform().SetPosition(at);
            return o;
        }
        std::string Cast(float* distance = nullptr) {
            RaycastHit hit;
            if (!world.System<PhysicsWorld>().Raycast({0, 0, 0}, {0, 0, 1}, &hit, 50)) return "";
            if (distance) *distance = hit.distance;
            return hit.object->Name();
        }
    };
    struct Case {
        const char* change;
        std::function<void(Scene&)> apply;
        const char* hit;
        float distance;
    };
    const Case cases[] = {
        {"static collider moved away",
         [](Scene& s) {
             s.near->GetTransform().SetPosition({5, 0, 5});
         },
         "Far", 9.5f},
        {"static collider moved away and back",
         [](Scene& s) {
             s.near->GetTransform().SetPosition({5, 0, 5});
             s.near->GetTransform().SetPosition({0, 0, 5});
         },
         "Near", 4.5f},
        {"static collider turned and grown",
         [](Scene& s) {
             s.near->GetTransform().SetEulerAngles({0, 90, 0});
             s.near->GetComponent<BoxCollider>()->SetSize({4, 1, 1}); // 4 m along z once turned
         },
         "Near", 3.0f},
        {"dynamic body teleported onto the ray",
         [](Scene& s) {
             s.ball->GetTransform().SetPosition({0, 0, 3});
         },
         "Ball", 2.5f},
        {"kinematic body moved onto the ray",
         [](Scene& s) {
             s.cart->GetTransform().SetPosition({0, 0, 2});
         },
         "Cart", 1.5f},
        {"parent moved twice carries its child onto the ray",
         [](Scene& s) {
             s.parent->GetTransform().SetPosition({10, 0, 0});
             s.parent->GetTransform().SetPosition({0, 0, -3}); // the child at z = 1
         },
         "Child", 0.5f},
        {"child read between its parent's moves",
         [](Scene& s) {
             s.parent->GetTransform().SetPosition({10, 0, 0});
             (void)s.child->GetTransform().Position();
             s.parent->GetTransform().SetPosition({0, 0, -3});
         },
         "Child", 0.5f},
        {"collider disabled", [](Scene& s) { s.near->GetComponent<BoxCollider>()->SetEnabled(false); }, "Far",
         9.5f},
        {"object deactivated", [](Scene& s) { s.near->SetActive(false); }, "Far", 9.5f},
        {"object destroyed",
         [](Scene& s) {
             s.world.Destroy(*s.near);
             s.world.Step();
         },
         "Far", 9.5f},
        // Taken out while it waits to be resynced: the sync must not reach for it.
        {"body moved, then deactivated before the next cast",
         [](Scene& s) {
             s.ball->GetTransform().SetPosition({0, 0, 3});
             s.ball->SetActive(false);
         },
         "Near", 4.5f},
        {"collider moved, then destroyed with its object",
         [](Scene& s) {
             s.cart->GetTransform().SetPosition({0, 0, 2});
             s.world.Destroy(*s.cart);
             s.world.Step();
         },
         "Near", 4.5f},
        {"moved while disabled, then enabled again",
         [](Scene& s) {
             auto* box = s.near->GetComponent<BoxCollider>();
             box->SetEnabled(false);
             s.Cast();
             s.near->GetTransform().SetPosition({0, 0, 3});
             box->SetEnabled(true);
         },
         "Near", 2.5f},
        {"body moved while inactive, then active again",
         [](Scene& s) {
             s.ball->SetActive(false);
             s.Cast();
             s.ball->GetTransform().SetPosition({0, 0, 3});
             s.ball->SetActive(true);
         },
         "Ball", 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Scene scene;
        ASSERT_EQ(scene.Cast(), "Near"); // everything synced once
        scene.world.Step();
        c.apply(scene);
        float distance = -1;
        EXPECT_EQ(scene.Cast(&distance), c.hit);
        EXPECT_NEAR(distance, c.distance, 1e-3f);
    }
}

// A ray that begins inside a shape, or on its surface, reports what lies beyond it, never the
// shape it starts in. Bullet reports a shape the ray starts on at distance 0, which the cast
// passes over.
TEST(PhysicsWorldRays, RayStartingInOrOnAShapeSkipsIt) {
    struct Case {
        const char* name;
        std::function<void(Object&)> make;
        glm::vec3 origin;
    };
    const Case cases[] = {
        {"inside a sphere", [](Object& o) { o.AddComponent<SphereCollider>().SetRadius(1); }, {0, 0, 0.2f}},
        {"at a sphere's centre", [](Object& o) { o.AddComponent<SphereCollider>().SetRadius(1); }, {0, 0, 0}},
        {"on a sphere's surface",
         [](Object& o) { o.AddComponent<SphereCollider>().SetRadius(1); },
         {0, 0, -1}},
        {"inside a capsule", [](Object& o) { o.AddComponent<CapsuleCollider>(); }, {0, 0.3f, 0}},
        {"inside a box",
         [](Object& o) { o.AddComponent<BoxCollider>().SetSize(glm::vec3(2)); },
         {0, 0, 0.5f}},
        {"on a box's face",
         [](Object& o) { o.AddComponent<BoxCollider>().SetSize(glm::vec3(2)); },
         {0, 0, -1}},
        {"inside a body's sphere",
         [](Object& o) {
             o.AddComponent<SphereCollider>().SetRadius(1);
             o.AddComponent<Rigidbody>().SetKinematic(true);
         },
         {0, 0, 0.2f}},
        {"inside one part of a body of two",
         [](Object& o) {
             o.AddComponent<SphereCollider>().SetRadius(1);
             auto& back = o.AddComponent<SphereCollider>();
             back.SetRadius(0.5f);
             back.SetCenter({0, 0, -3});
             o.AddComponent<Rigidbody>().SetKinematic(true);
         },
         {0, 0, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(std::make_unique<VirtualClock>(0.02));
        Object& shape = world.CreateObject("Shape");
        c.make(shape);
        Object& wall = world.CreateObject("Wall");
        wall.GetTransform().SetPosition({0, 0, 6});
        wall.AddComponent<BoxCollider>();
        RaycastHit hit;
        ASSERT_TRUE(world.System<PhysicsWorld>().Raycast(c.origin, {0, 0, 1}, &hit));
        EXPECT_EQ(hit.object, &wall);
        EXPECT_NEAR(hit.distance, 5.5f - c.origin.z, 1e-3f);
        // From outside, the same shape is hit.
        ASSERT_TRUE(world.System<PhysicsWorld>().Raycast({0, c.origin.y, -5}, {0, 0, 1}, &hit));
        EXPECT_EQ(hit.object, &shape);
    }
}

// Pooled objects go out of play and come back all the time: after the first time, switching a
// collider, body or joint off and on again allocates nothing, and each comes back exactly where
// its transform is, seen by rays and met by bodies.
class SwitchedOffAndOn;

struct SwitchCase {
    const char* name;
    Component& (*target)(SwitchedOffAndOn&);
    bool wholeObject;
    // While off; then on again, with its object back where it was.
    bool (*isOff)(SwitchedOffAndOn&);
    bool (*isOn)(SwitchedOffAndOn&);
};

class SwitchedOffAndOn : public physics_test::PhysicsFixture,
                         public ::testing::WithParamInterface<SwitchCase> {
public:
    using PhysicsFixture::Physics;
    static constexpr float kAnchorY = 3.0f;
    // The bob's weight stretches its spring m g / k.
    static constexpr float kBobHangs = kAnchorY - 9.81f / 1000.0f;

    BoxCollider* shelf = nullptr;
    Rigidbody* crate = nullptr;
    SpringJoint* hanger = nullptr;
    Rigidbody* probe = nullptr;

    void SetUp() override {
        Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        shelf = &Box("Shelf", {0, 1, 0}, {2, 0.2f, 2}); // top at 1.1
        crate = &Box("Crate", {4, 0.5f, 0}, {1, 1, 1}).GetObject().AddComponent<Rigidbody>();
        Object& bob = Make("Bob", {-4, kAnchorY, 0});
        bob.AddComponent<SphereCollider>().SetRadius(0.2f);
        hanger = &bob.AddComponent<SpringJoint>(); // held at where it starts
        hanger->SetSpring(1000);
        hanger->SetDamper(20);
        Object& p = Make("Probe", {10, 0.25f, 10});
        p.AddComponent<SphereCollider>().SetRadius(0.25f);
        probe = &p.AddComponent<Rigidbody>();
        Seconds(1);
        // Bullet's pair table grows to the most pairs it has held: let it see this scene's most.
        DropProbeOn(0);
        DropProbeOn(4);
    }

    // What a straight-down ray at x meets first, and where.
    RaycastHit Down(float x) {
        RaycastHit hit;
        Physics().Raycast({x, 5, 0}, {0, -1, 0}, &hit);
        return hit;
    }

    // Drops the probe ball onto whatever is at x and says how high it came to rest.
    float DropProbeOn(float x) {
        probe->GetTransform().SetPosition({x, 2.5f, 0});
        probe->SetVelocity(glm::vec3(0.0f));
        probe->SetAngularVelocity(glm::vec3(0.0f));
        Seconds(1.5f);
        const glm::vec3 at = probe->GetTransform().Position();
        probe->GetTransform().SetPosition({10, 0.25f, 10});
        return std::abs(at.x - x) < 0.05f ? at.y : -1.0f;
    }

    bool ShelfIsOff() { return Down(0).object != &shelf->GetObject(); }
    bool ShelfIsOn() {
        const RaycastHit hit = Down(0);
        return hit.collider == shelf && std::abs(hit.point.y - 1.1f) < 1e-3f &&
               std::abs(DropProbeOn(0) - 1.35f) < 0.02f;
    }
    bool CrateIsOn() {
        const RaycastHit hit = Down(4);
        return hit.rigidbody == crate && std::abs(hit.point.y - 1.0f) < 0.01f &&
               std::abs(DropProbeOn(4) - 1.25f) < 0.02f &&
               std::abs(crate->GetTransform().Position().y - 0.5f) < 0.01f;
    }
    bool BobHangs() {
        Seconds(3);
        return Physics().JointCount() == 1 &&
               std::abs(hanger->GetTransform().Position().y - kBobHangs) < 0.01f;
    }
};

const SwitchCase kSwitchCases[] = {
    {"StaticCollider", [](SwitchedOffAndOn& f) -> Component& { return *f.shelf; }, false,
     [](SwitchedOffAndOn& f) { return f.ShelfIsOff(); }, [](SwitchedOffAndOn& f) { return f.ShelfIsOn(); }},
    {"StaticCollidersObject", [](SwitchedOffAndOn& f) -> Component& { return *f.shelf; }, true,
     [](SwitchedOffAndOn& f) { return f.ShelfIsOff(); }, [](SwitchedOffAndOn& f) { return f.ShelfIsOn(); }},
    // Without its body the crate's collider stays, as a static one.
    {"Body", [](SwitchedOffAndOn& f) -> Component& { return *f.crate; }, false,
     [](SwitchedOffAndOn& f) {
         const RaycastHit hit = f.Down(4);
         return hit.object == &f.crate->GetObject() && hit.rigidbody == nullptr;
     },
     [](SwitchedOffAndOn& f) { return f.CrateIsOn(); }},
    {"BodysObject", [](SwitchedOffAndOn& f) -> Component& { return *f.crate; }, true,
     [](SwitchedOffAndOn& f) { return f.Down(4).object != &f.crate->GetObject(); },
     [](SwitchedOffAndOn& f) { return f.CrateIsOn(); }},
    // The bob falls while its joint is off, and is pulled back once it is on.
    {"Joint", [](SwitchedOffAndOn& f) -> Component& { return *f.hanger; }, false,
     [](SwitchedOffAndOn& f) {
         return f.Physics().JointCount() == 0 &&
                f.hanger->GetTransform().Position().y < SwitchedOffAndOn::kAnchorY - 0.1f;
     },
     [](SwitchedOffAndOn& f) { return f.BobHangs(); }},
    {"JointsObject", [](SwitchedOffAndOn& f) -> Component& { return *f.hanger; }, true,
     [](SwitchedOffAndOn& f) {
         return f.Physics().JointCount() == 0 && f.Physics().BodyCount() == 2 &&
                f.Down(-4).object != &f.hanger->GetObject();
     },
     [](SwitchedOffAndOn& f) { return f.BobHangs() && f.Down(-4).object == &f.hanger->GetObject(); }},
};

TEST_P(SwitchedOffAndOn, AllocatesNothingAfterTheFirstTimeAndComesBackRight) {
    const SwitchCase& c = GetParam();
    ASSERT_EQ(Physics().JointCount(), 1u);
    Component& target = c.target(*this);
    constexpr int kCycles = 6;
    struct Cycle {
        std::uint64_t allocations = 0;
        bool off = false, on = false;
    };
    std::array<Cycle, kCycles> cycles;
    for (Cycle& cycle : cycles) {
        engine::testing::ScopedAllocCount allocs;
        if (c.wholeObject)
            target.GetObject().SetActive(false);
        else
            target.SetEnabled(false);
        Frames(10);
        cycle.off = c.isOff(*this);
        if (c.wholeObject)
            target.GetObject().SetActive(true);
        else
            target.SetEnabled(true);
        Frames(1);
        cycle.on = c.isOn(*this);
        cycle.allocations = allocs.Count();
    }
    for (int i = 0; i < kCycles; ++i) {
        SCOPED_TRACE("cycle " + std::to_string(i));
        EXPECT_TRUE(cycles[size_t(i)].off);
        EXPECT_TRUE(cycles[size_t(i)].on);
        if (i > 0) {
            EXPECT_EQ(cycles[size_t(i)].allocations, 0u);
        }
    }
    // The world goes with the target off, its kept proxy still waiting to be used again.
    if (c.wholeObject)
        target.GetObject().SetActive(false);
    else
        target.SetEnabled(false);
    Frames(1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchedOffAndOn, ::testing::ValuesIn(kSwitchCases),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
