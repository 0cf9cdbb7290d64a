/*
 * Keeps the material values a sprite renderer owns, and the registry of enabled sprite renderers.
 * Numbers sit in a small list searched by key, where a repeated key overwrites its entry.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/render/Material.h"

namespace engine {

namespace {
ComponentRegistry<SpriteRenderer>& Registry() {
    static ComponentRegistry<SpriteRenderer> r;
    return r;
}
} // namespace

const ComponentRegistry<SpriteRenderer>& SpriteRenderer::All() {
    return Registry();
}

void SpriteRenderer::SetMaterialFloat(std::string_view key, float value) {
    for (auto& [k, v] : _floats)
        if (k == key) {
            v = value;
            return;
        }
    _floats.emplace_back(std::string(key), value);
}

float SpriteRenderer::GetMaterialFloat(std::string_view key, float fallback) const {
    for (const auto& [k, v] : _floats)
        if (k == key) return v;
    return fallback;
}

// Clearing first drops the numbers set by hand or by the previous material. Colour and numbers are
// copied, so later changes to the material show only after another call.
void SpriteRenderer::SetSharedMaterial(const std::shared_ptr<Material>& material) {
    _floats.clear();
    _material = material;
    _materialColor = material ? material->color : Color(1.0f);
    if (material)
        for (const auto& [k, v] : material->Floats())
            SetMaterialFloat(k, v);
}

void SpriteRenderer::OnEnable() {
    Registry().Add(*this);
}
void SpriteRenderer::OnDisable() {
    Registry().Remove(*this);
}

} // namespace engine
