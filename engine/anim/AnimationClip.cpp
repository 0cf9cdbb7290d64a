/*
 * Poses a hierarchy of objects from keyframed tracks: each track evaluates its curve at the
 * clamped time and writes one component of one transform. Tracks apply in list order, so of two
 * tracks on the same component the later one wins.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"

namespace engine {

void ClipTrack::Describe(TypeBuilder<ClipTrack>& t) {
    t.Field("path", &ClipTrack::path)
        .Field("property", &ClipTrack::property)
        .Field("curve", &ClipTrack::curve);
}

void AnimationClip::Describe(TypeBuilder<AnimationClip>& t) {
    t.Field("length", &AnimationClip::length).AtLeast(0).Field("tracks", &AnimationClip::tracks);
}

void AnimationClip::SampleAnimation(Object& root, float time) const {
    const float at = std::clamp(time, 0.0f, length);
    for (const ClipTrack& track : tracks) {
        Transform* t = track.path.empty() ? &root.GetTransform() : root.GetTransform().Find(track.path);
        if (!t) continue;
        const float v = track.curve.Evaluate(at);
        const int p = int(track.property);
        // The property's number selects both the vector and the component, so the enum must keep
        // its groups in this order with X, Y, Z inside each. RotationY is 4; minus RotationX,
        // which is 3, it gives index 1.
        if (p <= int(ClipProperty::PositionZ)) {
            glm::vec3 pos = t->LocalPosition();
            pos[p] = v;
            t->SetLocalPosition(pos);
        } else if (p <= int(ClipProperty::RotationZ)) {
            glm::vec3 euler = t->LocalEulerAngles();
            euler[p - int(ClipProperty::RotationX)] = v;
            t->SetLocalEulerAngles(euler);
        } else {
            glm::vec3 scale = t->LocalScale();
            scale[p - int(ClipProperty::ScaleX)] = v;
            t->SetLocalScale(scale);
        }
    }
}

} // namespace engine
