#pragma once

#include <charconv>
#include <cstdio>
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
        std::string out;
        FormatInto(out, text, args...);
        return out;
    }
    // As Format, into `out` (replacing what it held) and keeping its buffer: a text rebuilt
    // often allocates nothing once the buffer has reached its size. Strings and numbers are
    // written without allocating.
    template <class... Args>
    static void FormatInto(std::string& out, std::string_view text, const Args&... args) {
        const TextArg parts[sizeof...(Args) + 1] = {TextArg(args)..., TextArg(std::string_view())};
        FormatParts(out, text, parts, sizeof...(Args));
    }

    template <class T>
    static T& GetOrAddComponent(engine::Object& object) {
        if (T* existing = object.GetComponent<T>()) return *existing;
        return object.AddComponent<T>();
    }

private:
    // One argument as text: strings as they are, numbers in decimal (as a stream writes them).
    struct TextArg {
        template <class A>
        explicit TextArg(const A& a) {
            if constexpr (std::is_convertible_v<const A&, std::string_view>) {
                view = std::string_view(a);
            } else if constexpr (std::is_same_v<A, char>) {
                digits[0] = a;
                view = std::string_view(digits, 1);
            } else if constexpr (std::is_integral_v<A> && !std::is_same_v<A, bool>) {
                view = std::string_view(
                    digits, size_t(std::to_chars(digits, digits + sizeof digits, a).ptr - digits));
            } else if constexpr (std::is_floating_point_v<A>) {
                const int n = std::snprintf(digits, sizeof digits, "%g", double(a));
                view = std::string_view(digits, n > 0 ? size_t(n) : 0);
            } else {
                std::ostringstream s;
                s << a;
                owned = s.str();
                view = owned;
            }
        }
        TextArg(const TextArg&) = delete;
        TextArg& operator=(const TextArg&) = delete;

        std::string_view view;
        char digits[32];
        std::string owned;
    };
    static void FormatParts(std::string& out, std::string_view text, const TextArg* args, size_t count);
};

} // namespace game
