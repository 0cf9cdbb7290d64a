#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Enum.h"
#include "engine/render/Color.h"

namespace engine {

enum class LightType { Directional };

// A directional light shining along its object's forward (+z) direction. The renderer uses the
// first enabled one; without any it lights the scene from a default high angle.
class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;

    static const ComponentRegistry<Light>& All();
    static void Describe(TypeBuilder<Light>& t);
    RegistrySlot& Slot() { return _slot; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    RegistrySlot _slot;
};

} // namespace engine

GS_ENUM_TRAITS(engine::LightType, Directional);
