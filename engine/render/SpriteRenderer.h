#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"

namespace engine {

class Material;

// Draws a sprite as a quad at the object's position: facing the camera (billboard) or lying in
// the object's local x-y plane. The drawn colour is the sprite's colour times `color` times the
// material's colour; the sprite's glyph is drawn on top. Without a sprite nothing is drawn.
class SpriteRenderer : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color{1.0f};
    // World units before the object's scale.
    glm::vec2 size{1.0f, 1.0f};
    bool billboard = true;
    bool flipX = false;
    bool flipY = false;
    // Among sprites at the same distance, higher draws later (on top).
    int sortingOrder = 0;

    // Numbers of the renderer's own material. "_Arc1" is a radial fill in degrees (clockwise from
    // the top; 360, the default, is the whole sprite).
    void SetMaterialFloat(std::string_view key, float value);
    float GetMaterialFloat(std::string_view key, float fallback = 0.0f) const;
    // Takes the material's colour and numbers (null: back to plain white, no numbers).
    void SetSharedMaterial(const std::shared_ptr<Material>& material);
    const std::shared_ptr<Material>& SharedMaterial() const { return _material; }
    const Color& MaterialColor() const { return _materialColor; }

    static const ComponentRegistry<SpriteRenderer>& All();
    static void Describe(TypeBuilder<SpriteRenderer>& t);
    RegistrySlot& Slot() { return _slot; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::pair<std::string, float>> _floats;
    std::shared_ptr<Material> _material;
    Color _materialColor{1.0f};
    RegistrySlot _slot;
};

} // namespace engine
