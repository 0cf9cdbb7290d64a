/*
 * Hands model values to the mesh filter or mesh renderer as shared mesh, shared material or the
 * colour of one material, doing nothing when the component is absent.
 */
#include "reactive/VMMesh.h"

GS_REGISTER_TYPE(game::VMMesh)
GS_REGISTER_TYPE(game::VMMeshMaterial)
GS_REGISTER_TYPE(game::VMMeshColor)

namespace game {

void VMMesh::Describe(engine::TypeBuilder<VMMesh>& t) {
    t.Base<AViewModel<std::shared_ptr<engine::Mesh>, engine::MeshFilter>>();
}

// An empty pointer is not filtered here but passed on, so keeping the old shape rests on the
// setter.
void VMMesh::OnValue(const std::shared_ptr<engine::Mesh>& value) {
    if (engine::MeshFilter* filter = ComponentRef()) filter->SetSharedMesh(value);
}

void VMMeshMaterial::Describe(engine::TypeBuilder<VMMeshMaterial>& t) {
    t.Base<AViewModel<std::shared_ptr<engine::Material>, engine::MeshRenderer>>();
}

void VMMeshMaterial::OnValue(const std::shared_ptr<engine::Material>& value) {
    if (engine::MeshRenderer* r = ComponentRef()) r->SetSharedMaterial(value);
}

void VMMeshColor::Describe(engine::TypeBuilder<VMMeshColor>& t) {
    t.Base<AViewModel<engine::Color, engine::MeshRenderer>>().Field("matIndex", &VMMeshColor::matIndex);
}

// `matIndex` is read on each value: changing it redirects later colours and does not undo the one
// already set on the former material.
void VMMeshColor::OnValue(const engine::Color& value) {
    // A negative index wraps to a huge one and is refused the same way.
    if (engine::MeshRenderer* r = ComponentRef()) r->SetMaterialColor(size_t(matIndex), value);
}

} // namespace game
