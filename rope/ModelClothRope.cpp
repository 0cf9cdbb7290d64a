/*
 * Keeps a mesh stretched from an anchor object to its own, redone in a post-late-update
 * subscription held from OnCreate to OnDestroy. Without an anchor the transform is left as it was.
 */
#include "rope/ModelClothRope.h"

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "foundation/LoopUtil.h"

GS_REGISTER_TYPE(game::ModelClothRope)

namespace game {

void ModelClothRope::Describe(engine::TypeBuilder<ModelClothRope>& t) {
    t.Field("anchor", &ModelClothRope::anchor);
}

void ModelClothRope::OnCreate() {
    LoopUtil::SubscribePostLateUpdate(engine::Action::Bind<&ModelClothRope::Tick>(this), _tick);
}

void ModelClothRope::OnDestroy() {
    _tick.Reset();
}

void ModelClothRope::Tick() {
    engine::Object* a = anchor.Get();
    if (!a) return;
    engine::Transform& t = GetTransform();
    const glm::vec3 from = a->GetTransform().Position();
    const glm::vec3 span = t.Position() - from;
    const float distance = glm::length(span);
    // Coinciding ends keep the last turn.
    if (distance > 1e-5f) t.SetForward(span / distance);
    // A distance of 5 gives a z scale of 5 / 10 = 0.5. Setting x and y to 1 overrides other
    // scaling.
    t.SetLocalScale({1.0f, 1.0f, distance / kMeshLength});
}

} // namespace game
