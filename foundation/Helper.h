#pragma once

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Enum.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"

namespace game {

// Shared formulas. Positions are y-up; distances "on the ground" ignore y.
struct Helper {
    // An arc from `from` to `to` rising `height` above the straight line at pt = 0.5. The line
    // part clamps pt to [0, 1]; the arc term uses pt as given.
    static glm::vec3 LerpParabolic(const glm::vec3& from, const glm::vec3& to, float pt, float height);
    // Squared distance on the ground plane (x and z).
    static float SqrDistance(const glm::vec3& a, const glm::vec3& b);
    // Strictly closer than `distance` on the ground plane.
    static bool WithinRadius(const glm::vec3& a, const glm::vec3& b, float distance);
    static bool WithinRadius(const engine::Transform& a, const engine::Transform& b, float distance) {
        return WithinRadius(a.Position(), b.Position(), distance);
    }
    static bool WithinRadius(const engine::Component& a, const engine::Component& b, float distance) {
        return WithinRadius(a.GetTransform(), b.GetTransform(), distance);
    }

    // The general-purpose generator, seeded from the clock on first use.
    static std::mt19937& Rnd();
    static void SeedRnd(uint32_t seed) { Rnd().seed(seed); }

    // A uniformly random element; the empty value for an empty collection.
    template <class C>
    static auto GetRandomItem(const C& collection) -> std::decay_t<decltype(*std::begin(collection))> {
        using V = std::decay_t<decltype(*std::begin(collection))>;
        const auto n = std::size(collection);
        if (n == 0) return V{};
        std::uniform_int_distribution<size_t> pick(0, n - 1);
        return *std::next(std::begin(collection), std::ptrdiff_t(pick(Rnd())));
    }

    template <engine::DescribedEnum E>
    static E GetRandomEnum() {
        const auto& entries = engine::EnumEntries<E>();
        std::uniform_int_distribution<size_t> pick(0, entries.size() - 1);
        return entries[pick(Rnd())].first;
    }

    // The element at |hash(seed) mod count|: the same seed picks the same element.
    template <class C, class S>
    static auto GetHashedItem(const C& collection, const S& seed) -> std::decay_t<decltype(*std::begin(collection))> {
        using V = std::decay_t<decltype(*std::begin(collection))>;
        const auto n = std::size(collection);
        if (n == 0) return V{};
        const size_t index = std::hash<S>{}(seed) % n;
        return *std::next(std::begin(collection), std::ptrdiff_t(index));
    }

    // True with probability p (engine random source).
    static bool Chance(float p) { return engine::Random::Value() < p; }

    // A smoothly varying value in [0, 1] over real time, different per made sequence.
    static std::function<float()> GetPerlinSequence(float speed);

    // Replaces "{0}", "{1}" ... by the arguments.
    template <class... Args>
    static std::string Format(std::string_view text, const Args&... args) {
        std::vector<std::string> parts;
        (parts.push_back(ToText(args)), ...);
        return FormatParts(text, parts);
    }
    static std::string FormatParts(std::string_view text, const std::vector<std::string>& args);

    template <class T>
    static T& GetOrAddComponent(engine::Object& object) {
        if (T* existing = object.GetComponent<T>()) return *existing;
        return object.AddComponent<T>();
    }

private:
    template <class A>
    static std::string ToText(const A& a) {
        if constexpr (std::is_convertible_v<A, std::string_view>) {
            return std::string(std::string_view(a));
        } else {
            std::ostringstream s;
            s << a;
            return s.str();
        }
    }
};

} // namespace game
