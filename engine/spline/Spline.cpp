/*
 * Builds a smooth curve through knots and evaluates it by share of its length, so equal steps of t
 * cover nearly equal distances. Rebuild derives the tangents at both ends of each segment and a
 * table of cumulative length. Evaluation turns t into a distance, finds it in that table, and gets
 * a segment and a local u for the Hermite formula. The tangents and the table depend on the knots,
 * so each change of knots must end in Rebuild; evaluation only reads them.
 */
#include "engine/spline/Spline.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Samples per segment for the arc-length table. With 16 the length is exact to about 1e-5 of
// itself on a quarter circle split in two segments.
constexpr size_t kSamples = 16;
// Knot intervals below this count as this much, so coinciding knots do not divide by zero.
constexpr float kMinInterval = 1e-6f;

// Gives p0 at u = 0 and p1 at u = 1. The tangents m0 and m1 are derivatives by u, not by the knot
// parameter.
glm::vec3 Hermite(const glm::vec3& p0, const glm::vec3& m0, const glm::vec3& p1, const glm::vec3& m1,
                  float u) {
    const float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1;
}

glm::vec3 HermiteDerivative(const glm::vec3& p0, const glm::vec3& m0, const glm::vec3& p1,
                            const glm::vec3& m1, float u) {
    const float u2 = u * u;
    return (6 * u2 - 6 * u) * p0 + (3 * u2 - 4 * u + 1) * m0 + (-6 * u2 + 6 * u) * p1 + (3 * u2 - 2 * u) * m1;
}

// The fallback is returned as it is, so it must already have the length the caller wants.
glm::vec3 SafeNormalize(const glm::vec3& v, const glm::vec3& fallback) {
    const float l = glm::length(v);
    return l > 1e-7f ? v / l : fallback;
}

// Lengths are summed along the path, so one number that is not finite would spoil the table from
// there on. `where` names the faulty place in the message.
glm::vec3 ReadVec3(const nlohmann::json& j, const std::string& where) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
        throw std::invalid_argument("spline: " + where + ": expected an array of 3 numbers");
    const glm::vec3 v(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        throw std::invalid_argument("spline: " + where + ": numbers must be finite");
    return v;
}

} // namespace

Spline::Spline(std::vector<SplineKnot> knots) : _knots(std::move(knots)) {
    Rebuild();
}

Spline::Spline(std::span<const glm::vec3> positions) {
    SetPositions(positions);
}

// Every knot gets +Y as its up vector, replacing any earlier one.
void Spline::SetPositions(std::span<const glm::vec3> positions) {
    _knots.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        _knots[i] = {positions[i], glm::vec3(0, 1, 0)};
    Rebuild();
}

void Spline::SetKnots(std::span<const SplineKnot> knots) {
    _knots.assign(knots.begin(), knots.end());
    Rebuild();
}

void Spline::Rebuild() {
    const size_t n = _knots.size();
    const size_t segments = n > 1 ? n - 1 : 0;
    _out.resize(segments);
    _in.resize(segments);
    // One entry per sample plus the leading 0: three knots make two segments and 33 entries.
    // Without segments the single 0 remains.
    _arc.assign(segments * kSamples + 1, 0.0f);
    _length = 0.0f;
    if (segments == 0) return;

    // Centripetal parameterisation: knot interval = sqrt(chord length).
    auto p = [&](size_t i) -> const glm::vec3& { return _knots[i].position; };
    _interval.resize(segments);
    // A chord of length 4 gives an interval of 2. The square root lessens the effect of uneven
    // spacing, which otherwise tends to cause loops and overshoot.
    for (size_t i = 0; i < segments; ++i)
        _interval[i] = std::max(std::sqrt(glm::length(p(i + 1) - p(i))), kMinInterval);
    auto interval = [&](size_t i) { return _interval[i]; };
    // Derivative at knot i with respect to the knot parameter: that of the parabola through the
    // knot and its neighbours. At an end the parabola through the last three knots (so an end
    // bends like its neighbourhood; it never turns back on knots in a row); with only two knots,
    // the chord.
    auto slope = [&](size_t i) { return (p(i + 1) - p(i)) / interval(i); };
    auto derivative = [&](size_t i) -> glm::vec3 {
        if (n == 2) return slope(0);
        // Carries the change of slope on to the end. With equal intervals and slopes 2 then 1, the
        // end gets 2 + 1 * 0.5 = 2.5.
        if (i == 0) return slope(0) + (slope(0) - slope(1)) * (interval(0) / (interval(0) + interval(1)));
        if (i == n - 1) {
            const float d0 = interval(n - 3), d1 = interval(n - 2);
            return slope(n - 2) + (slope(n - 2) - slope(n - 3)) * (d1 / (d0 + d1));
        }
        // Equals the two slopes weighted by the opposite intervals, so the shorter side counts
        // more. With intervals 1 and 3 and slopes 4 and 0 the result is 3.
        const float d0 = interval(i - 1), d1 = interval(i);
        return (p(i) - p(i - 1)) / d0 - (p(i + 1) - p(i - 1)) / (d0 + d1) + (p(i + 1) - p(i)) / d1;
    };
    glm::vec3 previous = derivative(0);
    for (size_t i = 0; i < segments; ++i) {
        const glm::vec3 next = derivative(i + 1);
        const float d = interval(i);
        // Multiplying by the interval turns a derivative by the knot parameter into one by u.
        // Neighbouring segments share the derivative at their common knot, so the direction
        // carries over without a corner.
        _out[i] = previous * d;
        _in[i] = next * d;
        previous = next;
    }

    size_t k = 0;
    glm::vec3 last = p(0);
    for (size_t i = 0; i < segments; ++i)
        for (size_t s = 1; s <= kSamples; ++s) {
            // The curve's length is approximated by straight pieces between samples. The last
            // sample of a segment is the first of the next, so `last` carries over.
            const glm::vec3 q = Hermite(p(i), _out[i], p(i + 1), _in[i], float(s) / float(kSamples));
            _arc[k + 1] = _arc[k] + glm::length(q - last);
            last = q;
            ++k;
        }
    _length = _arc.back();
}

// Needs at least two knots. A t that is NaN or infinite counts as 0; other values are clamped to
// 0..1.
void Spline::Locate(float t, size_t& segment, float& u) const {
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    // When all knots coincide there is no distance to search, so the start stands for every t.
    if (_length <= 0.0f) {
        segment = 0;
        u = 0.0f;
        return;
    }
    const float s = t * _length;
    // Finds the first entry greater than s. At t = 1 there is none and the index is one past the
    // end, which LocateFrom clamps.
    LocateFrom(s, size_t(std::upper_bound(_arc.begin(), _arc.end(), s) - _arc.begin()), segment, u);
}

// Takes k as the index of the first table entry greater than s. For k = 21 and s halfway between
// entries 20 and 21, the segment is 1 and u is (20 - 16 + 0.5) / 16 = 0.28125.
void Spline::LocateFrom(float s, size_t k, size_t& segment, float& u) const {
    const size_t segments = _out.size();
    // The sample interval [k, k + 1] holding s, skipping intervals of no length.
    k = std::clamp<size_t>(k, 1, _arc.size() - 1) - 1;
    const float span = _arc[k + 1] - _arc[k];
    const float f = span > 0.0f ? std::clamp((s - _arc[k]) / span, 0.0f, 1.0f) : 0.0f;
    segment = std::min(k / kSamples, segments - 1);
    u = (float(k - segment * kSamples) + f) / float(kSamples);
}

// Null outputs are skipped. Paths of fewer than two knots have no segment to locate, so they get
// fixed answers first.
void Spline::Evaluate(float t, glm::vec3* position, glm::vec3* tangent, glm::vec3* up) const {
    const size_t n = _knots.size();
    if (n == 0) {
        if (position) *position = glm::vec3(0.0f);
        if (tangent) *tangent = glm::vec3(0, 0, 1);
        if (up) *up = glm::vec3(0, 1, 0);
        return;
    }
    if (n == 1) {
        if (position) *position = _knots[0].position;
        if (tangent) *tangent = glm::vec3(0, 0, 1);
        if (up) *up = SafeNormalize(_knots[0].up, glm::vec3(0, 1, 0));
        return;
    }
    size_t i;
    float u;
    Locate(t, i, u);
    const glm::vec3& p0 = _knots[i].position;
    const glm::vec3& p1 = _knots[i + 1].position;
    if (position) *position = Hermite(p0, _out[i], p1, _in[i], u);
    // The up vector needs the direction too, so only a request for the position alone can stop
    // here.
    if (!tangent && !up) return;
    // Where the curve stands still (coinciding knots), fall back on the chord, then on the whole path.
    const glm::vec3 fallback = SafeNormalize(
        p1 - p0, SafeNormalize(_knots.back().position - _knots.front().position, glm::vec3(0, 0, 1)));
    const glm::vec3 dir = SafeNormalize(HermiteDerivative(p0, _out[i], p1, _in[i], u), fallback);
    if (tangent) *tangent = dir;
    if (up) {
        const glm::vec3 u0 = SafeNormalize(_knots[i].up, glm::vec3(0, 1, 0));
        const glm::vec3 u1 = SafeNormalize(_knots[i + 1].up, glm::vec3(0, 1, 0));
        // Opposite up vectors cancel halfway, and u0 then steps in. Removing the part along dir
        // makes the result perpendicular to the path; if nothing is left, the blended vector is
        // kept.
        const glm::vec3 blended = SafeNormalize(glm::mix(u0, u1, u), u0);
        *up = SafeNormalize(blended - glm::dot(blended, dir) * dir, blended);
    }
}

glm::vec3 Spline::EvaluatePosition(float t) const {
    glm::vec3 p;
    Evaluate(t, &p, nullptr, nullptr);
    return p;
}

// Spreads the outputs evenly from start to end by length: five outputs stand at t = 0, 0.25, 0.5,
// 0.75 and 1. One pass over the table replaces a binary search per output.
void Spline::EvaluatePositions(std::span<glm::vec3> out) const {
    const size_t n = out.size();
    if (_knots.size() < 2 || _length <= 0.0f || n < 2) {
        // A single output gets the start of the path, which also avoids dividing by n - 1 = 0.
        for (size_t i = 0; i < n; ++i)
            out[i] = EvaluatePosition(n > 1 ? float(i) / float(n - 1) : 0.0f);
        return;
    }
    // The positions only grow, so the first sample past each is found by walking on.
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        const float s = (float(i) / float(n - 1)) * _length;
        // Stops at the same entry upper_bound would find, so the results agree with
        // EvaluatePosition.
        while (k < _arc.size() && _arc[k] <= s)
            ++k;
        size_t segment;
        float u;
        LocateFrom(s, k, segment, u);
        out[i] =
            Hermite(_knots[segment].position, _out[segment], _knots[segment + 1].position, _in[segment], u);
    }
}

glm::vec3 Spline::EvaluateTangent(float t) const {
    glm::vec3 d;
    Evaluate(t, nullptr, &d, nullptr);
    return d;
}

glm::vec3 Spline::EvaluateUpVector(float t) const {
    glm::vec3 u;
    Evaluate(t, nullptr, nullptr, &u);
    return u;
}

// A knot is either a bare array of three numbers or an object with "position" and an optional
// "up". Where no up is given, the default of SplineKnot stays. Errors throw std::invalid_argument.
Spline Spline::FromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw std::invalid_argument("spline: expected an object with \"knots\"");
    const auto it = json.find("knots");
    if (it == json.end() || !it->is_array()) throw std::invalid_argument("spline: knots: expected an array");
    // Stricter than the constructors, which accept an empty path or a single knot.
    if (it->size() < 2) throw std::invalid_argument("spline: knots: a path needs at least two knots");
    std::vector<SplineKnot> knots;
    knots.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& k = (*it)[i];
        const std::string where = "knots[" + std::to_string(i) + "]";
        SplineKnot knot;
        if (k.is_array()) {
            knot.position = ReadVec3(k, where);
        } else if (k.is_object()) {
            const auto pos = k.find("position");
            if (pos == k.end()) throw std::invalid_argument("spline: " + where + ": missing \"position\"");
            knot.position = ReadVec3(*pos, where + ".position");
            if (const auto up = k.find("up"); up != k.end()) {
                knot.up = ReadVec3(*up, where + ".up");
                // A vector this short has no usable direction, so it is refused here rather than
                // replaced during evaluation.
                if (glm::length(knot.up) < 1e-6f)
                    throw std::invalid_argument("spline: " + where + ".up: must not be the zero vector");
            }
        } else {
            throw std::invalid_argument("spline: " + where + ": expected an object or an array of 3 numbers");
        }
        knots.push_back(knot);
    }
    return Spline(std::move(knots));
}

// Writes the object form for every knot, up vector included. FromJson reads it back if there are
// at least two knots and their values pass its checks.
nlohmann::json Spline::ToJson() const {
    nlohmann::json knots = nlohmann::json::array();
    for (const SplineKnot& k : _knots)
        knots.push_back(
            {{"position", {k.position.x, k.position.y, k.position.z}}, {"up", {k.up.x, k.up.y, k.up.z}}});
    return {{"knots", std::move(knots)}};
}

} // namespace engine
