#pragma once

#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace engine {

// One knot of a spline: where the curve passes, and which way is up there.
template <class T>
class TypeBuilder;

struct SplineKnot {
    glm::vec3 position{0.0f};
    // Need not be unit length or perpendicular to the curve.
    glm::vec3 up{0.0f, 1.0f, 0.0f};

    // Scene form: {"position": [x, y, z], "up": [x, y, z]}, "up" optional.
    static void Describe(TypeBuilder<SplineKnot>& t);
};

// An open spline through its knots with automatic smooth tangents: a centripetal Catmull-Rom
// curve (no cusps or loops between knots that are unevenly spaced); at each end the tangent is
// that of the parabola through the last three knots. Positions along it are taken by arc length, so t = 0.5
// is half way along the curve. Knots may coincide (a stowed rope); such stretches have no length.
//
// JSON form:
//   {
//     "knots": [
//       {"position": [0, 0, 0], "up": [0, 1, 0]},   // "up" is optional, default (0, 1, 0)
//       {"position": [10, 0, 5]},
//       [20, 0, 0]                                   // a bare position also works
//     ]
//   }
// At least two knots; numbers in metres.
class Spline {
public:
    Spline() = default;
    explicit Spline(std::vector<SplineKnot> knots);
    explicit Spline(std::span<const glm::vec3> positions);

    // Replace the knots, keeping the storage (a spline rebuilt every frame does not allocate once
    // its buffers have grown). Ups are world up.
    void SetPositions(std::span<const glm::vec3> positions);
    void SetKnots(std::span<const SplineKnot> knots);

    const std::vector<SplineKnot>& Knots() const { return _knots; }
    size_t KnotCount() const { return _knots.size(); }
    // Metres along the curve.
    float Length() const { return _length; }

    // At the normalised arc-length position t [Limits: clamped to 0..1].
    glm::vec3 EvaluatePosition(float t) const;
    // Unit direction of travel.
    glm::vec3 EvaluateTangent(float t) const;
    // Unit up, blended between the knots' ups and made perpendicular to the tangent.
    glm::vec3 EvaluateUpVector(float t) const;
    // All three at once; any pointer may be null.
    void Evaluate(float t, glm::vec3* position, glm::vec3* tangent, glm::vec3* up) const;
    // out[i] = EvaluatePosition(i / (out.size() - 1)), walking the curve once.
    void EvaluatePositions(std::span<glm::vec3> out) const;

    // Throws std::invalid_argument naming the offending field.
    static Spline FromJson(const nlohmann::json& json);
    nlohmann::json ToJson() const;

private:
    // Segment index and the local parameter 0..1 at arc-length position t.
    void Locate(float t, size_t& segment, float& u) const;
    // The same, for the sample interval found from `k` (the first sample past the position).
    void LocateFrom(float s, size_t k, size_t& segment, float& u) const;
    void Rebuild();

    std::vector<SplineKnot> _knots;
    // Hermite tangents: for segment i, _out[i] at its start and _in[i] at its end.
    std::vector<glm::vec3> _out;
    std::vector<glm::vec3> _in;
    // Each segment's knot interval (the root of its chord), kept for Rebuild.
    std::vector<float> _interval;
    // Arc length at every sample; kSamples samples per segment, plus the end.
    std::vector<float> _arc;
    float _length = 0.0f;
};

} // namespace engine
