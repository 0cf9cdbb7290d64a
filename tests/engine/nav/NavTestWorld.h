#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/NavWalkable.h"
#include "tests/common/LogCapture.h"

namespace navtest {

inline float Horizontal(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// A headless World at 60 frames a second with helpers to lay out floors, obstacles and agents.
class NavTestWorld : public ::testing::Test {
protected:
    std::unique_ptr<engine::World> world =
        std::make_unique<engine::World>(std::make_unique<engine::VirtualClock>(1.0 / 60));

    engine::NavWalkable& Floor(const glm::vec3& center, const glm::vec3& size,
                               const std::string& name = "Floor") {
        engine::Object& o = world->CreateObject(name);
        o.GetTransform().SetPosition(center);
        auto& w = o.AddComponent<engine::NavWalkable>();
        w.size = size;
        return w;
    }

    engine::NavObstacle& Obstacle(const glm::vec3& center, const glm::vec3& size, float yawDegrees = 0.0f,
                                  const std::string& name = "Obstacle") {
        engine::Object& o = world->CreateObject(name);
        o.GetTransform().SetPosition(center);
        o.GetTransform().SetEulerAngles({0.0f, yawDegrees, 0.0f});
        auto& b = o.AddComponent<engine::NavObstacle>();
        b.SetSize(size);
        return b;
    }

    // A surface and, one frame later, its first mesh (built in the background; on the virtual
    // clock it lands in the next frame).
    engine::NavSurface& Surface() {
        auto& s = world->CreateObject("Navigation").AddComponent<engine::NavSurface>();
        world->Step();
        return s;
    }

    engine::NavAgent& Agent(const glm::vec3& position, const std::string& name = "Agent") {
        engine::Object& o = world->CreateObject(name);
        o.GetTransform().SetPosition(position);
        return o.AddComponent<engine::NavAgent>();
    }

    // Steps frames until `done` holds or `seconds` of game time pass; `each` runs after every frame.
    bool StepUntil(float seconds, const std::function<bool()>& done, const std::function<void()>& each = {}) {
        const int frames = int(seconds * 60.0f);
        for (int i = 0; i < frames; ++i) {
            world->Step();
            if (each) each();
            if (done()) return true;
        }
        return false;
    }

    void StepSeconds(float seconds, const std::function<void()>& each = {}) {
        StepUntil(
            seconds, [] { return false; }, each);
    }
};

using engine::testing::LogCapture;

} // namespace navtest
