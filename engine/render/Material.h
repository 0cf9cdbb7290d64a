#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/render/Color.h"

namespace engine {

// A material asset: a flat colour and named numbers that shaders read (a sprite's "_Arc1").
class Material : public Asset {
public:
    Color color{1.0f};

    void SetFloat(std::string_view key, float value) {
        for (auto& [k, v] : _floats)
            if (k == key) {
                v = value;
                return;
            }
        _floats.emplace_back(std::string(key), value);
    }
    float GetFloat(std::string_view key, float fallback = 0.0f) const {
        for (const auto& [k, v] : _floats)
            if (k == key) return v;
        return fallback;
    }
    bool HasFloat(std::string_view key) const {
        for (const auto& [k, v] : _floats)
            if (k == key) return true;
        return false;
    }

    const std::vector<std::pair<std::string, float>>& Floats() const { return _floats; }
    // The numbers by name (data files: "floats": {"_Arc1": 360}); setting replaces them all.
    std::map<std::string, float> FloatsByName() const { return {_floats.begin(), _floats.end()}; }
    void SetFloatsByName(const std::map<std::string, float>& floats) {
        _floats.assign(floats.begin(), floats.end());
    }

    static void Describe(TypeBuilder<Material>& t);

private:
    std::vector<std::pair<std::string, float>> _floats;
};

} // namespace engine
