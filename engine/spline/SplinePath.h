#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transient.h"
#include "engine/spline/Spline.h"

namespace engine {

// A spline path placed in the scene: its knots are in the object's local space, and every answer
// is in world space, following the object's transform (the world curve is rebuilt when the
// transform has moved). Works on inactive objects too.
// Scene fields: "knots", a list of {"position": [x, y, z], "up": [x, y, z]} ("up" optional).
class SplinePath final : public Component {
public:
    SplinePath() = default;
    explicit SplinePath(Spline local) : _local(std::move(local)) {}

    const Spline& LocalSpline() const { return _local; }
    void SetLocalSpline(Spline local);
    // The scene field "knots" (at least two).
    const std::vector<SplineKnot>& Knots() const { return _local.Knots(); }
    void SetKnots(const std::vector<SplineKnot>& knots) { SetLocalSpline(Spline(knots)); }

    static void Describe(TypeBuilder<SplinePath>& t);

    // The path in world space now.
    const Spline& WorldSpline() const;
    // Metres, in world space.
    float Length() const { return WorldSpline().Length(); }
    // At the normalised arc-length position t [Limits: clamped to 0..1].
    glm::vec3 EvaluatePosition(float t) const { return WorldSpline().EvaluatePosition(t); }
    glm::vec3 EvaluateTangent(float t) const { return WorldSpline().EvaluateTangent(t); }
    glm::vec3 EvaluateUpVector(float t) const { return WorldSpline().EvaluateUpVector(t); }
    void Evaluate(float t, glm::vec3* position, glm::vec3* tangent, glm::vec3* up) const {
        WorldSpline().Evaluate(t, position, tangent, up);
    }

private:
    Spline _local;
    // The world curve and the transform it was built for; a copy builds its own.
    mutable Transient<Spline> _world;
    mutable Transient<glm::mat4, 0> _worldMatrix; // read only while _worldValid
    mutable Transient<bool> _worldValid;
};

} // namespace engine
