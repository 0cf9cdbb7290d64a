#pragma once

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/reflect/FieldCodec.h"

namespace engine {

// One key of an AnimationCurve. Tangents are slopes (value per unit of time); an infinite tangent
// on either side of a segment holds the left key's value over it (a step).
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// How a curve continues before its first key and after its last.
enum class WrapMode {
    Clamp,    // the end key's value
    Loop,     // repeats the keyed span
    PingPong, // repeats it forwards and backwards
};

// A value over time as an editor draws it: keys with in and out tangents, cubic Hermite between
// neighbouring keys, clamped outside the keys unless told otherwise.
//
// JSON, in one of three forms:
//   {"keys": [[t, v], [t, v, inTangent, outTangent], ...], "preWrapMode": "Clamp",
//    "postWrapMode": "Clamp"}   keys in any order; [t, v] has flat tangents; modes optional,
//                               one of "Clamp", "Loop", "PingPong"
//   [a, b]                      shorthand: the straight line from (0, a) to (1, b); [0, 1] is the
//                               linear 0 -> 1 curve
//   v                           shorthand: the constant v over [0, 1]
// A malformed value throws std::invalid_argument saying what is wrong.
class AnimationCurve {
public:
    // No keys: evaluates to 0 everywhere.
    AnimationCurve() = default;
    // Keys in any order; they are kept sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // The constant `value` over [timeStart, timeEnd].
    static AnimationCurve Constant(float value, float timeStart = 0.0f, float timeEnd = 1.0f);
    // The straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // The curve's value at `time`; with one key, that key's value.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& Keys() const { return _keys; }
    size_t Length() const { return _keys.size(); }
    // Inserts a key in time order; returns its index.
    size_t AddKey(const Keyframe& key);
    void SetKeys(std::vector<Keyframe> keys);

    WrapMode PreWrapMode() const { return _preWrap; }
    WrapMode PostWrapMode() const { return _postWrap; }
    void SetPreWrapMode(WrapMode mode) { _preWrap = mode; }
    void SetPostWrapMode(WrapMode mode) { _postWrap = mode; }

    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    float WrapTime(float time) const;

    std::vector<Keyframe> _keys;
    WrapMode _preWrap = WrapMode::Clamp;
    WrapMode _postWrap = WrapMode::Clamp;
};

// nlohmann-json conversion (found by argument-dependent lookup: json.get<AnimationCurve>()).
void from_json(const nlohmann::json& j, AnimationCurve& curve);
void to_json(nlohmann::json& j, const AnimationCurve& curve);

// As a described field: the JSON forms above; a malformed value fails the read with its message.
template <>
struct FieldCodec<AnimationCurve> {
    static constexpr const char* kind = "curve";
    static void Read(AnimationCurve& v, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::json Write(const AnimationCurve& v);
};

} // namespace engine
