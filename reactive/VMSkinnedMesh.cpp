/*
 * Passes each value a view model receives on to the renderer returned by ComponentRef(): a blend
 * shape weight, a mesh, a material or a material colour. Describe ties each type to its AViewModel
 * base and registers the tunable fields, while OnValue does the write. A value that arrives while
 * ComponentRef() is null is dropped here, and no copy is kept for later.
 */
#include "reactive/VMSkinnedMesh.h"

#include <algorithm>

GS_REGISTER_TYPE(game::VMBlendShape)
GS_REGISTER_TYPE(game::VMSkinnedMesh)
GS_REGISTER_TYPE(game::VMSkinnedMaterial)
GS_REGISTER_TYPE(game::VMSkinnedMeshColor)

namespace game {

void VMBlendShape::Describe(engine::TypeBuilder<VMBlendShape>& t) {
    t.Base<AViewModel<float, engine::SkinnedMeshRenderer>>()
        .Field("index", &VMBlendShape::index)
        .Field("minValue", &VMBlendShape::minValue)
        .Field("maxValue", &VMBlendShape::maxValue);
}

// With the default range of 0 to 100, a value of 0.25 gives a weight of 25, and 1.5 is clamped to
// 1 and gives 100. A minValue above maxValue makes the weight fall as the value rises.
void VMBlendShape::OnValue(const float& value) {
    if (engine::SkinnedMeshRenderer* r = ComponentRef())
        r->SetBlendShapeWeight(size_t(index),
                               minValue + std::clamp(value, 0.0f, 1.0f) * (maxValue - minValue));
}

void VMSkinnedMesh::Describe(engine::TypeBuilder<VMSkinnedMesh>& t) {
    t.Base<AViewModel<std::shared_ptr<engine::Mesh>, engine::SkinnedMeshRenderer>>();
}

void VMSkinnedMesh::OnValue(const std::shared_ptr<engine::Mesh>& value) {
    if (engine::SkinnedMeshRenderer* r = ComponentRef()) r->SetSharedMesh(value);
}

void VMSkinnedMaterial::Describe(engine::TypeBuilder<VMSkinnedMaterial>& t) {
    t.Base<AViewModel<std::shared_ptr<engine::Material>, engine::SkinnedMeshRenderer>>();
}

void VMSkinnedMaterial::OnValue(const std::shared_ptr<engine::Material>& value) {
    if (engine::SkinnedMeshRenderer* r = ComponentRef()) r->SetSharedMaterial(value);
}

void VMSkinnedMeshColor::Describe(engine::TypeBuilder<VMSkinnedMeshColor>& t) {
    t.Base<AViewModel<engine::Color, engine::SkinnedMeshRenderer>>().Field("matIndex",
                                                                           &VMSkinnedMeshColor::matIndex);
}

void VMSkinnedMeshColor::OnValue(const engine::Color& value) {
    if (engine::SkinnedMeshRenderer* r = ComponentRef()) r->SetMaterialColor(size_t(matIndex), value);
}

} // namespace game
