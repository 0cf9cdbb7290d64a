#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>

namespace engine {

// The named object layers. Indices are fixed: scene files store them as numbers or names, and
// masks built from them are plain bit sets. Unnamed indices (3, 13..31) are free for later use.
class Layers {
public:
    static constexpr int Count = 32;

    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    // Ray casts with the default mask skip this layer (trigger hit boxes live here).
    static constexpr int IgnoreRaycast = 2;
    static constexpr int Water = 4;
    static constexpr int UI = 5;
    static constexpr int Player = 6;
    static constexpr int Cars = 7;
    static constexpr int TowTruck = 8;
    static constexpr int Ground = 9;
    static constexpr int Rope = 10;
    static constexpr int Workers = 11;
    static constexpr int Customers = 12;

    // The index of a named layer ("Player"), or -1 when no layer has that name. Exact match.
    static int NameToLayer(std::string_view name);
    // The name of a layer, or an empty text for an unnamed or out-of-range index.
    static std::string_view LayerToName(int layer);
};

// A set of layers as a bit mask (bit i = layer i).
struct LayerMask {
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t bits) : value(bits) {}

    static constexpr LayerMask None() { return LayerMask(0u); }
    static constexpr LayerMask Everything() { return LayerMask(~0u); }
    // Every layer but "Ignore Raycast": what a ray cast tests when no mask is given.
    static constexpr LayerMask DefaultRaycastLayers() { return LayerMask(~(1u << Layers::IgnoreRaycast)); }
    // The mask of one layer index; an index outside 0..31 gives the empty mask.
    static constexpr LayerMask FromLayer(int layer) {
        return layer >= 0 && layer < Layers::Count ? LayerMask(1u << layer) : LayerMask();
    }

    // The mask of the named layers: GetMask("Cars", "TowTruck"). An unknown name adds nothing
    // and is logged once, so a typo does not pass silently.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
    requires(sizeof...(Names) > 0 && (std::is_convertible_v<const Names&, std::string_view> &&
                                      ...)) static LayerMask GetMask(const Names&... names) {
        return GetMask({std::string_view(names)...});
    }

    constexpr bool Contains(int layer) const { return (value & FromLayer(layer).value) != 0; }

    friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return LayerMask(a.value | b.value); }
    friend constexpr LayerMask operator&(LayerMask a, LayerMask b) { return LayerMask(a.value & b.value); }
    friend constexpr LayerMask operator~(LayerMask a) { return LayerMask(~a.value); }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

} // namespace engine
