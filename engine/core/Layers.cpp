/*
 * Translates between layer names and indices through one compile-time table, and builds masks from
 * names by way of the same lookup.
 */
#include "engine/core/Layers.h"

#include <array>
#include <mutex>
#include <set>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Indexed by layer; entries not set here stay empty, which marks the layer as unnamed.
constexpr std::array<std::string_view, Layers::Count> kNames = [] {
    std::array<std::string_view, Layers::Count> names{};
    names[Layers::Default] = "Default";
    names[Layers::TransparentFX] = "TransparentFX";
    names[Layers::IgnoreRaycast] = "Ignore Raycast";
    names[Layers::Water] = "Water";
    names[Layers::UI] = "UI";
    names[Layers::Player] = "Player";
    names[Layers::Cars] = "Cars";
    names[Layers::TowTruck] = "TowTruck";
    names[Layers::Ground] = "Ground";
    names[Layers::Rope] = "Rope";
    names[Layers::Workers] = "Workers";
    names[Layers::Customers] = "Customers";
    return names;
}();

} // namespace

int Layers::NameToLayer(std::string_view name) {
    // Without this check an empty name would match the first unnamed entry, index 3.
    if (name.empty()) return -1;
    for (int i = 0; i < Count; ++i)
        if (kNames[size_t(i)] == name) return i;
    return -1;
}

std::string_view Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= Count) return {};
    return kNames[size_t(layer)];
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    for (std::string_view name : names) {
        const int layer = Layers::NameToLayer(name);
        if (layer >= 0) {
            // "Cars" and "TowTruck" set bits 7 and 8, giving 0x180.
            mask.value |= 1u << layer;
            continue;
        }
        // Shared by all calls so that each unknown name is logged once; the mutex guards the set
        // when several threads build masks.
        static std::mutex mutex;
        static std::set<std::string, std::less<>> reported;
        std::lock_guard lock(mutex);
        if (reported.insert(std::string(name)).second)
            LogWarning("LayerMask::GetMask: no layer is named '" + std::string(name) + "'");
    }
    return mask;
}

} // namespace engine
