#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Transient.h"
#include "tween/EZ.h"

namespace game {

// Repeats an animation of its object's local scale and rotation for as long as the object is
// active. Each cycle lasts `duration` seconds of real time; p runs 0 -> 1 over a cycle and the
// curves are read at p.
class EZLoop : public engine::Component {
public:
    // Seconds per cycle.
    float duration = 1.0f;
    // Local scale per axis.
    engine::AnimationCurve scaleX = engine::AnimationCurve::Constant(1.0f);
    engine::AnimationCurve scaleY = engine::AnimationCurve::Constant(1.0f);
    engine::AnimationCurve scaleZ = engine::AnimationCurve::Constant(1.0f);
    // Local rotation per axis, in turns (1 = 360 degrees).
    engine::AnimationCurve rotX = engine::AnimationCurve::Constant(0.0f);
    engine::AnimationCurve rotY = engine::AnimationCurve::Constant(0.0f);
    engine::AnimationCurve rotZ = engine::AnimationCurve::Constant(0.0f);

protected:
    // Starts a fresh cycle.
    void OnEnable() override;
    void OnDisable() override;

private:
    void Loop(EZData ez);

    engine::Transient<EZ> _ez;
};

} // namespace game
