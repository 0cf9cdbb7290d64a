#pragma once

#include <cmath>
#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "rope/ModelNodedRope.h"
#include "tests/common/TestWorld.h"

namespace game::testing {

inline bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A world with a floor whose top is at y = 0, and ropes built as a scene builds them: a
// kinematic root body, a line and the rope on the "Rope" layer.
class RopeTest : public engine::testing::TestWorld {
protected:
    engine::Object* floor = nullptr;

    RopeTest() {
        floor = &Make("Floor");
        floor->SetLayer(engine::Layers::Ground);
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<engine::BoxCollider>().SetSize({200, 1, 200});
    }

    ModelNodedRope& MakeRope(const glm::vec3& root, int amount = 16, const char* name = "Rope") {
        engine::Object& o = Make(name);
        // Built when first active: the amount must be in place by then, as a scene sets it.
        o.SetActive(false);
        o.SetLayer(engine::Layers::Rope);
        o.GetTransform().SetPosition(root);
        o.AddComponent<engine::Rigidbody>().SetKinematic(true);
        o.AddComponent<engine::LineRenderer>();
        auto& rope = o.AddComponent<ModelNodedRope>();
        rope.amount = amount;
        o.SetActive(true);
        return rope;
    }

    engine::Object& MakePoint(const char* name, const glm::vec3& at) {
        engine::Object& o = Make(name);
        o.GetTransform().SetPosition(at);
        return o;
    }

    // Every body of the rope finite, not below the floor (by more than a link's radius) and
    // within `radius` of `centre`.
    static ::testing::AssertionResult Sound(const ModelNodedRope& rope, const glm::vec3& centre,
                                            float radius) {
        auto check = [&](const engine::Rigidbody* b, size_t i) -> ::testing::AssertionResult {
            const glm::vec3 p = b->GetTransform().Position();
            if (!Finite(p) || p.y < -0.1f || glm::length(p - centre) > radius)
                return ::testing::AssertionFailure()
                       << "link " << i << " at (" << p.x << ", " << p.y << ", " << p.z << ")";
            return ::testing::AssertionSuccess();
        };
        for (size_t i = 0; i < rope.Chain().size(); ++i)
            if (auto r = check(rope.Chain()[i].Get(), i); !r) return r;
        return check(rope.Tail(), rope.Chain().size());
    }
};

} // namespace game::testing
