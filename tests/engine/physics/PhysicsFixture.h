/*
 * Gives physics tests a World of their own and short ways to place objects and run time. Objects
 * come from Make, which Box builds on, and a test then moves the world on by frames or by seconds.
 */
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"

namespace physics_test {

// A World whose frames are exactly one fixed step (0.02 s) long.
class PhysicsFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    engine::World world{std::make_unique<engine::VirtualClock>(kStep)};

    engine::PhysicsWorld& Physics() { return world.System<engine::PhysicsWorld>(); }

    engine::Object& Make(const std::string& name, const glm::vec3& position = glm::vec3(0.0f), int layer = 0,
                         engine::Object* parent = nullptr) {
        engine::Object& o = world.CreateObject(name, parent);
        // Set after the parent is attached and through SetPosition, not SetLocalPosition, so the
        // position is a world one under a parent too.
        o.GetTransform().SetPosition(position);
        o.SetLayer(layer);
        return o;
    }

    engine::BoxCollider& Box(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                             int layer = 0) {
        auto& box = Make(name, position, layer).AddComponent<engine::BoxCollider>();
        box.SetSize(size);
        return box;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step();
    }
    // 1 s is 50 frames. Rounding, not truncating, keeps a quotient just under a whole number from
    // losing a frame.
    void Seconds(float s) { Frames(int(std::lround(s / kStep))); }
};

// False as soon as one component is NaN or infinite.
inline bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace physics_test
