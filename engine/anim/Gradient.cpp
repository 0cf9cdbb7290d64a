/*
 * Evaluates a colour gradient whose colour and alpha keys are two independent lists, and converts
 * it to and from JSON. SetKeys sorts both lists, and Blend depends on that order for its binary
 * search. Reading checks the whole value before storing anything: errors are thrown as
 * std::invalid_argument, and the field codec turns them into a failed read.
 */
#include "engine/anim/Gradient.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/reflect/ReadContext.h"

namespace engine {

namespace {
[[noreturn]] void Malformed(const std::string& what) {
    throw std::invalid_argument("gradient: " + what);
}

// Blends the keyed values at `time`: held before the first key and after the last.
template <class Key, class Value, class Get>
Value Blend(const std::vector<Key>& keys, float time, Value none, Get get) {
    if (keys.empty()) return none;
    // Written as a negation so that a NaN time also takes the first key instead of reaching the
    // search.
    if (!(time > keys.front().time)) return get(keys.front());
    if (time >= keys.back().time) return get(keys.back());
    // The two checks above guarantee a key on each side of the result, so neither *it nor it - 1
    // leaves the list.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    const Key& b = *it;
    const Key& a = *(it - 1);
    // b lies strictly after time and a does not, so the divisor is above zero even when keys share
    // a time. With keys at 0.2 and 0.6, time 0.3 gives 0.25.
    const float f = (time - a.time) / (b.time - a.time);
    return get(a) + (get(b) - get(a)) * f;
}

std::vector<float> Numbers(const nlohmann::json& key, const char* list, size_t index, size_t count,
                           const char* form) {
    if (!key.is_array() || key.size() != count)
        Malformed(std::string(list) + " entry " + std::to_string(index) + " must be " + form + ", not " +
                  key.dump());
    std::vector<float> out;
    for (const auto& n : key) {
        if (!n.is_number())
            Malformed(std::string(list) + " entry " + std::to_string(index) + " must be " + form + ", not " +
                      key.dump());
        // Tested as a double, before narrowing could lose the evidence.
        const double d = n.get<double>();
        // A float holds no more (1e300 would become infinity).
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            Malformed(std::string(list) + " entry " + std::to_string(index) + " holds " + n.dump() +
                      ", out of the range of a float");
        out.push_back(float(d));
    }
    return out;
}
} // namespace

Gradient::Gradient()
    : Gradient({{glm::vec3(1.0f), 0.0f}, {glm::vec3(1.0f), 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}}) {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    // Stable, so keys with equal times keep their given order; such a pair makes a hard step, with
    // the later one starting the next segment.
    std::stable_sort(colorKeys.begin(), colorKeys.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys.begin(), alphaKeys.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    _colorKeys = std::move(colorKeys);
    _alphaKeys = std::move(alphaKeys);
}

glm::vec4 Gradient::Evaluate(float time) const {
    const glm::vec3 rgb =
        Blend(_colorKeys, time, glm::vec3(1.0f), [](const GradientColorKey& k) { return k.color; });
    const float a = Blend(_alphaKeys, time, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb, a};
}

// Either field may be absent; its list is then empty and evaluates to white or to full alpha. The
// gradient is assigned last, so a throw leaves it as it was.
void from_json(const nlohmann::json& j, Gradient& gradient) {
    if (!j.is_object()) Malformed("expected {\"colorKeys\": [...], \"alphaKeys\": [...]}, not " + j.dump());
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    for (const auto& [field, value] : j.items()) {
        if (field != "colorKeys" && field != "alphaKeys") Malformed("unknown field \"" + field + "\"");
        if (!value.is_array()) Malformed("\"" + field + "\" must be an array");
        for (size_t i = 0; i < value.size(); ++i) {
            if (field == "colorKeys") {
                auto n = Numbers(value[i], "colorKeys", i, 4, "[time, r, g, b]");
                // JSON puts the time first, while the key struct holds it last.
                colors.push_back({glm::vec3(n[1], n[2], n[3]), n[0]});
            } else {
                auto n = Numbers(value[i], "alphaKeys", i, 2, "[time, alpha]");
                alphas.push_back({n[1], n[0]});
            }
        }
    }
    gradient.SetKeys(std::move(colors), std::move(alphas));
}

void to_json(nlohmann::json& j, const Gradient& gradient) {
    // Starting from an explicit array makes an empty list come out as [] rather than null, which
    // from_json would reject.
    nlohmann::json colors = nlohmann::json::array();
    for (const auto& k : gradient.ColorKeys())
        colors.push_back({k.time, k.color.r, k.color.g, k.color.b});
    nlohmann::json alphas = nlohmann::json::array();
    for (const auto& k : gradient.AlphaKeys())
        alphas.push_back({k.time, k.alpha});
    j = {{"colorKeys", std::move(colors)}, {"alphaKeys", std::move(alphas)}};
}

void FieldCodec<Gradient>::Read(Gradient& v, const nlohmann::json& j, ReadContext& ctx) {
    try {
        // The assignment happens after a successful parse, so a failed read leaves v unchanged.
        v = j.get<Gradient>();
    } catch (const std::exception& e) {
        ctx.Fail(e.what());
    }
}

nlohmann::json FieldCodec<Gradient>::Write(const Gradient& v) { return v; }

} // namespace engine
