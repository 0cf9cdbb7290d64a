/*
 * Holds a path in local space and derives its world-space curve on demand: new local knots only
 * clear a flag, and the next world query rebuilds when that flag is clear or the object's matrix
 * has changed.
 */
#include "engine/spline/SplinePath.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"

GS_REGISTER_TYPE(engine::SplinePath)

namespace engine {

void SplineKnot::Describe(TypeBuilder<SplineKnot>& t) {
    t.Field("position", &SplineKnot::position).Field("up", &SplineKnot::up);
}

void SplinePath::Describe(TypeBuilder<SplinePath>& t) {
    t.Field<&SplinePath::Knots, &SplinePath::SetKnots>("knots");
}

void SplinePath::SetLocalSpline(Spline local) {
    _local = std::move(local);
    // The matrix cannot reveal new knots, so without this an unmoved object would keep its old
    // world curve.
    _worldValid = false;
}

const Spline& SplinePath::WorldSpline() const {
    const Transform& t = GetTransform();
    const glm::mat4& m = t.LocalToWorldMatrix();
    if (_worldValid && m == _worldMatrix) return _world;
    // The curve through the transformed knots, so a scaled path keeps its knots where they show.
    const glm::quat rotation = t.Rotation();
    std::vector<SplineKnot> knots(_local.Knots());
    for (SplineKnot& k : knots) {
        k.position = glm::vec3(m * glm::vec4(k.position, 1.0f));
        // Ups take only the rotation, so the object's translation does not leak into a direction.
        k.up = rotation * k.up;
    }
    _world.SetKnots(knots);
    _worldMatrix = m;
    _worldValid = true;
    return _world;
}

} // namespace engine
