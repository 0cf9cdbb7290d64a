#pragma once

#include <memory>

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "reactive/AViewModel.h"

namespace game {

// The view models of a mesh filter and mesh renderer on their own object.

// The filter's shared mesh = the value (an empty value keeps the shape).
class VMMesh : public AViewModel<std::shared_ptr<engine::Mesh>, engine::MeshFilter> {
public:
    static void Describe(engine::TypeBuilder<VMMesh>& t);

protected:
    void OnValue(const std::shared_ptr<engine::Mesh>& value) override;
};

// The renderer's material = the value (an empty value changes nothing).
class VMMeshMaterial : public AViewModel<std::shared_ptr<engine::Material>, engine::MeshRenderer> {
public:
    static void Describe(engine::TypeBuilder<VMMeshMaterial>& t);

protected:
    void OnValue(const std::shared_ptr<engine::Material>& value) override;
};

// The colour of the renderer's own material number `matIndex`; an index beyond its materials
// throws std::out_of_range on every value.
class VMMeshColor : public AViewModel<engine::Color, engine::MeshRenderer> {
public:
    int matIndex = 0;
    static void Describe(engine::TypeBuilder<VMMeshColor>& t);

protected:
    void OnValue(const engine::Color& value) override;
};

} // namespace game
