/*
 * Keeps the shape of a deformable part and turns its blend shape weights into the centre and size
 * to draw. Assigning a mesh copies its shape into the component's own fields. Weights live in an
 * array beside the blend shapes, matched by index, and the Blended methods sum the two afresh on
 * each call. Enabling and disabling a component enters it in and takes it out of the registry that
 * All() exposes.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {
ComponentRegistry<SkinnedMeshRenderer>& Registry() {
    static ComponentRegistry<SkinnedMeshRenderer> r;
    return r;
}
} // namespace

const ComponentRegistry<SkinnedMeshRenderer>& SkinnedMeshRenderer::All() {
    return Registry();
}

// A null mesh drops the shared pointer but leaves the last copied shape in place.
void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    if (mesh) {
        kind = mesh->kind;
        size = mesh->size;
        center = mesh->center;
    }
    _shared = std::move(mesh);
}

void SkinnedMeshRenderer::SetBlendShapeWeight(size_t index, float weight) {
    if (index >= blendShapes.size())
        throw std::out_of_range("blend shape " + std::to_string(index) + " of " +
                                std::to_string(blendShapes.size()));
    // The weights grow only on a write, so readers must treat a missing entry as weight 0.
    if (_weights.size() < blendShapes.size()) _weights.resize(blendShapes.size(), 0.0f);
    _weights[index] = std::clamp(weight, 0.0f, 100.0f);
}

float SkinnedMeshRenderer::GetBlendShapeWeight(size_t index) const {
    if (index >= blendShapes.size())
        throw std::out_of_range("blend shape " + std::to_string(index) + " of " +
                                std::to_string(blendShapes.size()));
    return index < _weights.size() ? _weights[index] : 0.0f;
}

glm::vec3 SkinnedMeshRenderer::BlendedCenter() const {
    glm::vec3 c = center;
    for (size_t i = 0; i < blendShapes.size() && i < _weights.size(); ++i)
        c += blendShapes[i].offset * (_weights[i] / 100.0f);
    return c;
}

glm::vec3 SkinnedMeshRenderer::BlendedSize() const {
    glm::vec3 f(1.0f);
    for (size_t i = 0; i < blendShapes.size() && i < _weights.size(); ++i)
        f += blendShapes[i].scale * (_weights[i] / 100.0f);
    // Scales add up before they multiply: 0.5 at weight 50 gives a factor of 1.25. Shrinking
    // shapes could sum below zero, so the factor stops at 0.
    return size * glm::max(f, glm::vec3(0.0f));
}

void SkinnedMeshRenderer::OnEnable() {
    ARenderer::OnEnable();
    Registry().Add(*this);
}

void SkinnedMeshRenderer::OnDisable() {
    Registry().Remove(*this);
}

} // namespace engine
