#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "engine/render/Color.h"

namespace engine {

class Animator;
class Material;

// Base of the mesh renderers: the renderer's own materials (flat colours by material number)
// and whether it casts a soft blob shadow on the ground.
class ARenderer : public Component {
public:
    std::vector<Color> materials{Color(1.0f)};
    bool castShadow = true;

    // [in] index  material number [Limits: < materials.size()]; throws std::out_of_range beyond
    const Color& MaterialColor(size_t index) const { return materials.at(index); }
    void SetMaterialColor(size_t index, const Color& color) { materials.at(index) = color; }
    // Takes the material's colour into material `index` (throws std::out_of_range beyond the list);
    // null does nothing.
    void SetSharedMaterial(const std::shared_ptr<Material>& material, size_t index = 0);

    // Drawn by the camera in the last rendered frame.
    bool IsVisible() const { return _visible; }

    // --- For the renderer ---
    RegistrySlot& Slot() { return _slot; }
    void SetVisible(bool visible) { _visible = visible; }
    // The controller whose pose moves this part (found when enabled), or null.
    Animator* PoseSource() const;

    static void Describe(TypeBuilder<ARenderer>& t);

protected:
    ARenderer() = default;
    ARenderer(const ARenderer&) = default;
    void OnEnable() override;

private:
    RegistrySlot _slot;
    Handle _animator; // of an Animator
    bool _visible = false;
};

} // namespace engine
