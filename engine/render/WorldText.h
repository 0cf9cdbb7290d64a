#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/render/Color.h"

namespace engine {

// A text at the object's position, always turned to the camera, centred on that point. Drawn
// with the UI's font after the 3D scene (needs the UI's Dear ImGui context).
class WorldText : public Component {
public:
    std::string text;
    Color color{1.0f};
    // Height of a line in world units at the object's position (before the object's scale).
    float size = 0.5f;
    bool outline = true;
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.65f};

    static const ComponentRegistry<WorldText>& All();
    static void Describe(TypeBuilder<WorldText>& t);
    RegistrySlot& Slot() { return _slot; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RegistrySlot _slot;
};

} // namespace engine
