#include "engine/render/ARenderer.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace engine {

void ARenderer::SetSharedMaterial(const std::shared_ptr<Material>& material, size_t index) {
    if (!material) return;
    materials.at(index) = material->color;
}

Animator* ARenderer::PoseSource() const {
    return static_cast<Animator*>(detail::Lookup(_animator));
}

void ARenderer::OnEnable() {
    // Looked up once: a part re-parented later (an item put on a stack) keeps its own motion.
    Animator* a = GetComponentInParent<Animator>(true);
    _animator = a ? a->GetHandle() : Handle{};
}

} // namespace engine
