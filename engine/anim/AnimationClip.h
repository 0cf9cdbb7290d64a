#pragma once

#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Enum.h"

namespace engine {

class Object;
template <class T>
class TypeBuilder;

// What one track of a clip drives: a component of an object's local position, local Euler
// rotation (degrees) or local scale.
enum class ClipProperty {
    PositionX,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ,
    ScaleX,
    ScaleY,
    ScaleZ
};

// One animated value: the object at `path` below the clip's object ("" for itself).
struct ClipTrack {
    std::string path;
    ClipProperty property = ClipProperty::PositionY;
    AnimationCurve curve;
    static void Describe(TypeBuilder<ClipTrack>& t);
};

// A short keyframed animation of transforms, sampled by time.
struct AnimationClip {
    // Seconds [Limits: >= 0].
    float length = 1.0f;
    std::vector<ClipTrack> tracks;

    // Sets every track's value at `time` (clamped to [0, length]) on the objects below `root`;
    // a track whose path finds nothing is skipped. Components a clip does not name keep their
    // values.
    void SampleAnimation(Object& root, float time) const;

    static void Describe(TypeBuilder<AnimationClip>& t);
};

} // namespace engine

GS_ENUM_TRAITS(engine::ClipProperty, PositionX, PositionY, PositionZ, RotationX, RotationY, RotationZ, ScaleX,
               ScaleY, ScaleZ);
