// Scene fields of the render components and assets.
#include "engine/reflect/Reflect.h"
#include "engine/render/ARenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

// Registration stands at global scope with qualified names, while the Describe() bodies sit inside
// the namespace. ARenderer and BlendShape have a Describe() below but no entry here: ARenderer is
// a base whose constructors are protected, and its fields reach the concrete renderers through
// Base<ARenderer>().
GS_REGISTER_TYPE(engine::Mesh)
GS_REGISTER_TYPE(engine::Material)
GS_REGISTER_TYPE(engine::Sprite)
GS_REGISTER_TYPE(engine::MeshFilter)
GS_REGISTER_TYPE(engine::MeshRenderer)
GS_REGISTER_TYPE(engine::SkinnedMeshRenderer)
GS_REGISTER_TYPE(engine::SpriteRenderer)
GS_REGISTER_TYPE(engine::LineRenderer)
GS_REGISTER_TYPE(engine::WorldText)
GS_REGISTER_TYPE(engine::Light)
GS_REGISTER_TYPE(engine::Camera)

namespace engine {

// Only the shape's parameters are scene data; no vertices or indices are listed.
void Mesh::Describe(TypeBuilder<Mesh>& t) {
    t.Field("kind", &Mesh::kind).Field("size", &Mesh::size).Field("center", &Mesh::center);
}

void Material::Describe(TypeBuilder<Material>& t) {
    // The floats go through a getter and setter pair given as template arguments, so reading and
    // writing them runs those methods instead of touching a member directly.
    t.Field("color", &Material::color).Field<&Material::FloatsByName, &Material::SetFloatsByName>("floats");
}

void Sprite::Describe(TypeBuilder<Sprite>& t) {
    t.Field("shape", &Sprite::shape)
        .Field("color", &Sprite::color)
        .Field("glyph", &Sprite::glyph)
        .Field("glyphColor", &Sprite::glyphColor)
        .Field("cornerRadius", &Sprite::cornerRadius);
}

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) {
    // The mesh goes through its accessors, while kind, size and center are bound directly to the
    // filter's own members. SkinnedMeshRenderer lists the same four in the same order.
    t.Field<&MeshFilter::SharedMesh, &MeshFilter::SetSharedMesh>("mesh")
        .Field("kind", &MeshFilter::kind)
        .Field("size", &MeshFilter::size)
        .Field("center", &MeshFilter::center);
}

void ARenderer::Describe(TypeBuilder<ARenderer>& t) {
    // The registry slot, the visible flag and the animator handle are left out because they are
    // run-time state: OnEnable() looks the animator up again, and the flag tells what the last
    // frame drew. The materials list also sets the valid indices, since MaterialColor() and the
    // setters throw beyond its end.
    t.Field("materials", &ARenderer::materials).Field("castShadow", &ARenderer::castShadow);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    // Adds nothing of its own; a field added to ARenderer::Describe() appears here and in
    // SkinnedMeshRenderer alike.
    t.Base<ARenderer>();
}

void BlendShape::Describe(TypeBuilder<BlendShape>& t) {
    t.Field("name", &BlendShape::name)
        .Field("scale", &BlendShape::scale)
        .Field("offset", &BlendShape::offset);
}

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Base<ARenderer>()
        .Field<&SkinnedMeshRenderer::SharedMesh, &SkinnedMeshRenderer::SetSharedMesh>("mesh")
        .Field("kind", &SkinnedMeshRenderer::kind)
        .Field("size", &SkinnedMeshRenderer::size)
        .Field("center", &SkinnedMeshRenderer::center)
        .Field("blendShapes", &SkinnedMeshRenderer::blendShapes);
}

// Base<ARenderer>() is not used here, so "materials" and "castShadow" are not among this type's
// fields; it has a single "material" instead.
void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
    // The material first: it brings its numbers, which the renderer keeps as its own.
    t.Field<&SpriteRenderer::SharedMaterial, &SpriteRenderer::SetSharedMaterial>("material")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("size", &SpriteRenderer::size)
        .Field("billboard", &SpriteRenderer::billboard)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder);
}

void LineRenderer::Describe(TypeBuilder<LineRenderer>& t) {
    t.Field("positions", &LineRenderer::positions)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("widthMultiplier", &LineRenderer::widthMultiplier)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("alignment", &LineRenderer::alignment);
}

void WorldText::Describe(TypeBuilder<WorldText>& t) {
    t.Field("text", &WorldText::text)
        .Field("color", &WorldText::color)
        .Field("size", &WorldText::size)
        .Field("outline", &WorldText::outline)
        .Field("outlineColor", &WorldText::outlineColor);
}

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type).Field("color", &Light::color).Field("intensity", &Light::intensity);
}

void Camera::Describe(TypeBuilder<Camera>& t) {
    // The culling mask is exposed as a LayerMask through its accessors, which lets data name
    // layers or give the bits; the raw uint32_t member would be just a number. Bits 5 (binary
    // 101), for example, draw layers 0 and 2. The clip planes are bound directly, with no check
    // here, and must differ because ProjectionMatrix() divides by near minus far. An aspect of 0
    // follows the screen, and a positive one overrides it.
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field<&Camera::CullingLayers, &Camera::SetCullingLayers>("cullingMask")
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("depth", &Camera::depth)
        .Field("aspect", &Camera::aspect);
}

} // namespace engine
