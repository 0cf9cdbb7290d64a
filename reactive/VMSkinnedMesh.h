#pragma once

#include <memory>

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "reactive/AViewModel.h"

namespace game {

// The view models of a skinned mesh renderer on their own object.

// Weight of blend shape `index` = minValue + clamp(value, 0, 1) * (maxValue - minValue).
// An index beyond the renderer's blend shapes throws std::out_of_range on every value.
class VMBlendShape : public AViewModel<float, engine::SkinnedMeshRenderer> {
public:
    int index = 0;
    float minValue = 0.0f;
    float maxValue = 100.0f;
    static void Describe(engine::TypeBuilder<VMBlendShape>& t);

protected:
    void OnValue(const float& value) override;
};

// The renderer's shared mesh = the value (an empty value keeps the shape).
class VMSkinnedMesh : public AViewModel<std::shared_ptr<engine::Mesh>, engine::SkinnedMeshRenderer> {
public:
    static void Describe(engine::TypeBuilder<VMSkinnedMesh>& t);

protected:
    void OnValue(const std::shared_ptr<engine::Mesh>& value) override;
};

// The renderer's material = the value (an empty value changes nothing).
class VMSkinnedMaterial : public AViewModel<std::shared_ptr<engine::Material>, engine::SkinnedMeshRenderer> {
public:
    static void Describe(engine::TypeBuilder<VMSkinnedMaterial>& t);

protected:
    void OnValue(const std::shared_ptr<engine::Material>& value) override;
};

// The colour of the renderer's own material number `matIndex`; an index beyond its materials
// throws std::out_of_range on every value.
class VMSkinnedMeshColor : public AViewModel<engine::Color, engine::SkinnedMeshRenderer> {
public:
    int matIndex = 0;
    static void Describe(engine::TypeBuilder<VMSkinnedMeshColor>& t);

protected:
    void OnValue(const engine::Color& value) override;
};

} // namespace game
