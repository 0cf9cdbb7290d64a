#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/reflect/FieldCodec.h"

namespace engine {

// A colour stop of a Gradient: linear RGB in [0, 1] at a time in [0, 1].
struct GradientColorKey {
    glm::vec3 color{1.0f};
    float time = 0.0f;
    friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

// An alpha stop of a Gradient.
struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
    friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

// A colour over [0, 1] made of colour keys and, separately, alpha keys. Between two keys the
// colour (or alpha) blends linearly; before the first key and after the last it holds that key.
// Without colour keys the colour is white; without alpha keys the alpha is 1.
//
// JSON: {"colorKeys": [[t, r, g, b], ...], "alphaKeys": [[t, a], ...]}, keys in any order; either
// list may be left out. A malformed value throws std::invalid_argument saying what is wrong.
class Gradient {
public:
    // Opaque white.
    Gradient();
    // Keys in any order; they are kept sorted by time.
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

    // RGBA at `time`.
    glm::vec4 Evaluate(float time) const;

    const std::vector<GradientColorKey>& ColorKeys() const { return _colorKeys; }
    const std::vector<GradientAlphaKey>& AlphaKeys() const { return _alphaKeys; }
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

    friend bool operator==(const Gradient&, const Gradient&) = default;

private:
    std::vector<GradientColorKey> _colorKeys;
    std::vector<GradientAlphaKey> _alphaKeys;
};

void from_json(const nlohmann::json& j, Gradient& gradient);
void to_json(nlohmann::json& j, const Gradient& gradient);

// As a described field: {"colorKeys": [[t, r, g, b], ...], "alphaKeys": [[t, a], ...]}.
template <>
struct FieldCodec<Gradient> {
    static constexpr const char* kind = "gradient";
    static void Read(Gradient& v, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::json Write(const Gradient& v);
};

} // namespace engine
