#pragma once

#include <algorithm>

namespace game {

// Easing curves of t (normally 0 <= t <= 1). Every ease gives 0 at t = 0 and 1 at t = 1; Bounce
// is a there-and-back shape (0 at both ends, 0.25 in the middle). Computed in 32-bit floats.
struct EZCurve {
    // The "back" overshoot constants; B2 = B1 + 1.
    static constexpr float B1 = 1.70158f;
    static constexpr float B2 = 2.70158f;

    // a + (b - a) * x with x clamped to [0, 1].
    static constexpr float Lerp(float a, float b, float x) { return a + (b - a) * std::clamp(x, 0.0f, 1.0f); }

    static constexpr float QuadIn(float t) { return t * t; }
    static constexpr float QuadOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }
    // 3t^2 - 2t^3 on [0, 1].
    static constexpr float QuadInOut(float t) { return Lerp(QuadIn(t), QuadOut(t), t); }

    static constexpr float QuintIn(float t) { return t * t * t * t * t; }
    static constexpr float QuintOut(float t) {
        const float u = 1.0f - t;
        return 1.0f - u * u * u * u * u;
    }
    static constexpr float QuintInOut(float t) { return Lerp(QuintIn(t), QuintOut(t), t); }

    // Dips below 0 before rising to 1.
    static constexpr float BackIn(float t) { return B2 * t * t * t - B1 * t * t; }
    // Overshoots above 1 before settling at 1.
    static constexpr float BackOut(float t) {
        const float u = t - 1.0f;
        return 1.0f + B2 * u * u * u + B1 * u * u;
    }
    // As defined the overshoot terms cancel: on [0, 1] this equals QuadInOut.
    static constexpr float BackInOut(float t) { return Lerp(BackIn(t), BackOut(t), t); }

    // The out-in curves mirror the in-out ones: they blend from the out curve to the in curve, so
    // they leave fast, flatten through the middle (passing 0.5 at t = 0.5) and arrive fast, and
    // are point-symmetric about (0.5, 0.5).
    static constexpr float QuadOutIn(float t) { return Lerp(QuadOut(t), QuadIn(t), t); }
    static constexpr float QuintOutIn(float t) { return Lerp(QuintOut(t), QuintIn(t), t); }
    static constexpr float BackOutIn(float t) { return Lerp(BackOut(t), BackIn(t), t); }

    static constexpr float Bounce(float t) { return t * (1.0f - t); }
};

} // namespace game
