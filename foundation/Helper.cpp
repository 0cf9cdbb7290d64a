/*
 * Holds the non-template half of the helpers: arc and ground-distance math, the shared generator,
 * noise sequences and the text formatter. The random helpers draw from the one generator behind
 * Rnd, so reseeding it also changes the sequences made afterwards.
 */
#include "foundation/Helper.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/core/Time.h"

namespace game {

glm::vec3 Helper::LerpParabolic(const glm::vec3& from, const glm::vec3& to, float pt, float height) {
    const float t = std::clamp(pt, 0.0f, 1.0f);
    glm::vec3 p = from + (to - from) * t;
    // With height 2, pt 0.25 adds 4 * 2 * 0.25 * 0.75 = 1.5. Past pt 1 the term turns negative, so
    // y keeps falling below the end point while x and z stay there.
    p.y += 4.0f * height * pt * (1.0f - pt);
    return p;
}

float Helper::SqrDistance(const glm::vec3& a, const glm::vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

bool Helper::WithinRadius(const glm::vec3& a, const glm::vec3& b, float distance) {
    // Comparing squares saves the root; a zero distance matches nothing, not even equal points.
    return SqrDistance(a, b) < distance * distance;
}

std::mt19937& Helper::Rnd() {
    static std::mt19937 rnd{static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    return rnd;
}

std::function<float()> Helper::GetPerlinSequence(float speed) {
    std::uniform_int_distribution<int32_t> range(std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max());
    const float seed = static_cast<float>(range(Rnd()));
    return [seed, speed] {
        return engine::PerlinNoise(seed, static_cast<float>(engine::Time::Get().RealtimeSinceStartup()) * speed);
    };
}

void Helper::FormatParts(std::string& out, std::string_view text, const TextArg* args, size_t count) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            const size_t close = text.find('}', i);
            // An empty pair "{}" has no index and is copied as it stands.
            if (close != std::string_view::npos && close > i + 1) {
                const std::string_view digits = text.substr(i + 1, close - i - 1);
                size_t index = 0;
                const auto [end, error] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), index);
                // The whole text between the braces must be a number below count, so with two
                // arguments "{2}" and "{1x}" stay literal.
                if (error == std::errc() && end == digits.data() + digits.size() && index < count) {
                    out += args[index].view;
                    i = close;
                    continue;
                }
            }
        }
        out += text[i];
    }
}

} // namespace game
