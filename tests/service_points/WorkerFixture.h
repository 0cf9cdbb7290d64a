#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/NavWalkable.h"
#include "service_points/ModelWorker.h"
#include "service_points/ServiceWorkerRunner.h"
#include "tests/common/TestWorld.h"

namespace game::testing {

// A worker that walks to whatever the test points it at, and counts the asks.
class TestWorker : public ModelWorker {
public:
    engine::Transform* target = nullptr;
    int asked = 0;
    engine::Transform* GetTarget() override {
        ++asked;
        return target;
    }
    static void Describe(engine::TypeBuilder<TestWorker>& t) { t.Base<ModelWorker>(); }
};

// A 30 x 30 walkable floor with its navigation mesh and the worker runner.
class WorkerTest : public engine::testing::TestWorld {
protected:
    WorkerTest() {
        engine::Object& floor = Make("Floor");
        floor.AddComponent<engine::NavWalkable>().size = {30, 0, 30};
        Make("Navigation").AddComponent<engine::NavSurface>();
        Make("Runner").AddComponent<ServiceWorkerRunner>();
    }

    TestWorker& MakeWorker(const glm::vec3& at) {
        engine::Object& o = Make("Worker");
        o.GetTransform().SetPosition(at);
        auto& agent = o.AddComponent<engine::NavAgent>();
        agent.speed = 4;
        agent.acceleration = 100;
        return o.AddComponent<TestWorker>();
    }
};

} // namespace game::testing
