/*
 * Stores a keyframed curve, evaluates it and converts it to and from JSON. SetKeys and AddKey keep
 * the keys sorted by time, which WrapTime and Evaluate depend on. Evaluation maps the time into
 * the key range by the wrap modes, then interpolates between the two neighbouring keys with a
 * cubic Hermite. Malformed JSON throws std::invalid_argument, which the field codec turns into a
 * failure on its read context.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/reflect/ReadContext.h"

namespace engine {

namespace {
bool EarlierKey(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

[[noreturn]] void Malformed(const std::string& what) {
    throw std::invalid_argument("animation curve: " + what);
}

// ParseWrapMode compares against these names too, so reading and writing share one spelling.
const char* WrapModeName(WrapMode mode) {
    switch (mode) {
    case WrapMode::Loop:
        return "Loop";
    case WrapMode::PingPong:
        return "PingPong";
    case WrapMode::Clamp:
        break;
    }
    return "Clamp";
}

WrapMode ParseWrapMode(const nlohmann::json& j, const char* field) {
    if (j.is_string()) {
        const auto& name = j.get_ref<const std::string&>();
        for (WrapMode m : {WrapMode::Clamp, WrapMode::Loop, WrapMode::PingPong})
            if (name == WrapModeName(m)) return m;
    }
    Malformed(std::string(field) + " must be \"Clamp\", \"Loop\" or \"PingPong\", not " + j.dump());
}

// A float holds no more than its range: 1e300 would become infinity.
float FiniteFloat(const nlohmann::json& j, const std::string& what) {
    if (!j.is_number()) Malformed(what + " must be a number, not " + j.dump());
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        Malformed(what + " holds " + j.dump() + ", out of the range of a float");
    return float(d);
}

// Tangents may be "Infinity" or "-Infinity" (a step), which plain JSON numbers cannot carry.
float ParseNumber(const nlohmann::json& j, size_t keyIndex, bool tangent) {
    if (j.is_number()) return FiniteFloat(j, "key " + std::to_string(keyIndex));
    if (tangent && j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    Malformed("key " + std::to_string(keyIndex) + " holds " + j.dump() + " where a number belongs");
}

nlohmann::json TangentJson(float tangent) {
    // These are the strings ParseNumber accepts, so a step survives a round trip; as a number,
    // infinity would be dumped as null.
    if (std::isinf(tangent)) return tangent > 0 ? "Infinity" : "-Infinity";
    return tangent;
}
} // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    SetKeys(std::move(keys));
}

AnimationCurve AnimationCurve::Constant(float value, float timeStart, float timeEnd) {
    return AnimationCurve({{timeStart, value, 0.0f, 0.0f}, {timeEnd, value, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    const float span = timeEnd - timeStart;
    // From (0, 10) to (2, 20) the slope is 5; set on the two inner tangents, it makes the cubic a
    // straight line. Equal times give slope 0 instead of a division by zero.
    const float slope = span != 0.0f ? (valueEnd - valueStart) / span : 0.0f;
    return AnimationCurve({{timeStart, valueStart, 0.0f, slope}, {timeEnd, valueEnd, slope, 0.0f}});
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // Stable, so keys of equal time keep their given order. Between the ends of the curve such a
    // pair is a jump, and the last of them holds from that time on.
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
    _keys = std::move(keys);
}

size_t AnimationCurve::AddKey(const Keyframe& key) {
    // Lands after existing keys of equal time, as in SetKeys. Keys behind it move up by one, so
    // indices taken earlier may no longer fit.
    auto at = std::upper_bound(_keys.begin(), _keys.end(), key, EarlierKey);
    return size_t(_keys.insert(at, key) - _keys.begin());
}

// Needs at least one key, which Evaluate checks before calling.
float AnimationCurve::WrapTime(float time) const {
    const float first = _keys.front().time;
    const float last = _keys.back().time;
    WrapMode mode;
    if (time < first)
        mode = _preWrap;
    else if (time > last)
        mode = _postWrap;
    else
        return time;
    const float span = last - first;
    // A zero span would make fmod return NaN, and an infinite time has no place within a period,
    // so both end at the nearest key.
    if (mode == WrapMode::Clamp || !(span > 0.0f) || !std::isfinite(time))
        return std::clamp(time, first, last);
    // With keys from 1 to 3 and time 4.5, the offset is 3.5. Loop has period 2, leaving 1.5 and
    // giving 2.5. PingPong has period 4, and 3.5 lies past the span of 2, so it folds back to 0.5
    // and gives 1.5.
    const float period = mode == WrapMode::Loop ? span : 2.0f * span;
    float u = std::fmod(time - first, period);
    // fmod keeps the sign of its first argument, so a time before the first key leaves a negative
    // remainder: an offset of -0.5 with period 2 becomes 1.5.
    if (u < 0.0f) u += period;
    if (mode == WrapMode::PingPong && u > span) u = period - u;
    return first + u;
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    // NaN must stop here: it fails every comparison, so the search below would run to the end and
    // find no key.
    if (_keys.size() == 1 || std::isnan(time)) return _keys.front().value;
    time = WrapTime(time);
    // These two exits leave only times strictly between the first and last key, so the search
    // below has a key on both sides and dt is above zero.
    if (time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;

    // a.time <= time < b.time
    auto it = std::upper_bound(_keys.begin(), _keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    // An infinite tangent on either side makes the segment a step that holds a's value until b's
    // time; the formula below would yield infinity or NaN.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;

    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt on them.
    // For keys (0, 0) and (2, 10) with flat tangents, time 0.5 gives s = 0.25, h01 = 0.15625 and a
    // result of 1.5625.
    const float dt = b.time - a.time;
    const float s = (time - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

void from_json(const nlohmann::json& j, AnimationCurve& curve) {
    if (j.is_number()) {
        curve = AnimationCurve::Constant(FiniteFloat(j, "the value"));
        return;
    }
    if (j.is_array()) {
        if (j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            Malformed("the short form is [start, end] (two numbers), not " + j.dump());
        curve =
            AnimationCurve::Linear(0.0f, FiniteFloat(j[0], "the start"), 1.0f, FiniteFloat(j[1], "the end"));
        return;
    }
    if (!j.is_object()) Malformed("expected {\"keys\": [...]}, [start, end] or a number, not " + j.dump());

    // Filled separately and moved out at the end, so an error halfway leaves the caller's curve as
    // it was.
    AnimationCurve result;
    bool haveKeys = false;
    for (const auto& [field, value] : j.items()) {
        if (field == "keys") {
            if (!value.is_array())
                Malformed("\"keys\" must be an array of [time, value(, inTangent, outTangent)]");
            std::vector<Keyframe> keys;
            keys.reserve(value.size());
            for (size_t i = 0; i < value.size(); ++i) {
                const auto& k = value[i];
                // A key gives both tangents or neither; without them it keeps the defaults of
                // Keyframe.
                if (!k.is_array() || (k.size() != 2 && k.size() != 4))
                    Malformed("key " + std::to_string(i) +
                              " must be [time, value] or [time, value, inTangent, "
                              "outTangent], not " +
                              k.dump());
                Keyframe key;
                // Time and value must be finite, so only the tangents below may use the infinity
                // strings.
                key.time = ParseNumber(k[0], i, false);
                key.value = ParseNumber(k[1], i, false);
                if (k.size() == 4) {
                    key.inTangent = ParseNumber(k[2], i, true);
                    key.outTangent = ParseNumber(k[3], i, true);
                }
                keys.push_back(key);
            }
            result.SetKeys(std::move(keys));
            haveKeys = true;
        } else if (field == "preWrapMode") {
            result.SetPreWrapMode(ParseWrapMode(value, "preWrapMode"));
        } else if (field == "postWrapMode") {
            result.SetPostWrapMode(ParseWrapMode(value, "postWrapMode"));
        } else {
            // Rejected so that a misspelt field name is reported instead of silently leaving a
            // default in place.
            Malformed("unknown field \"" + field + "\"");
        }
    }
    if (!haveKeys) Malformed("the field \"keys\" is missing");
    curve = std::move(result);
}

// Writes the full object form with four entries per key, even for a curve that was read from a
// short form.
void to_json(nlohmann::json& j, const AnimationCurve& curve) {
    nlohmann::json keys = nlohmann::json::array();
    for (const Keyframe& k : curve.Keys())
        keys.push_back({k.time, k.value, TangentJson(k.inTangent), TangentJson(k.outTangent)});
    j = {{"keys", std::move(keys)},
         {"preWrapMode", WrapModeName(curve.PreWrapMode())},
         {"postWrapMode", WrapModeName(curve.PostWrapMode())}};
}

void FieldCodec<AnimationCurve>::Read(AnimationCurve& v, const nlohmann::json& j, ReadContext& ctx) {
    try {
        // The assignment happens only after the whole value has parsed, so on failure v keeps its
        // old curve.
        v = j.get<AnimationCurve>();
    } catch (const std::exception& e) {
        ctx.Fail(e.what());
    }
}

nlohmann::json FieldCodec<AnimationCurve>::Write(const AnimationCurve& v) { return v; }

} // namespace engine
