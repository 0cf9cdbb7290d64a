#include "tween/EZLoop.h"

#include "engine/core/Transform.h"

namespace game {

void EZLoop::OnEnable() {
    if (_ez) _ez.Clear();
    // OnDisable clears the tween before this component can go away, so `this` stays valid.
    _ez = EZ::Spawn().Loop().Tween(duration, [this](EZData ez) { Loop(ez); });
}

void EZLoop::OnDisable() {
    if (_ez) _ez.Clear();
}

void EZLoop::Loop(EZData ez) {
    const float p = ez.Linear;
    engine::Transform& t = GetTransform();
    t.SetLocalScale({scaleX.Evaluate(p), scaleY.Evaluate(p), scaleZ.Evaluate(p)});
    t.SetLocalEulerAngles(glm::vec3(rotX.Evaluate(p), rotY.Evaluate(p), rotZ.Evaluate(p)) * 360.0f);
}

} // namespace game
