#pragma once

#include "engine/core/Component.h"
#include "foundation/Filter.h"

namespace game {

// Marks an object (label, icon, bubble) that faces the way the camera faces. Enabled markers
// are in Filter; enabling one asks for the marked list to be rebuilt.
class LookCameraComponent : public engine::Component {
public:
    static ::game::Filter<LookCameraComponent>& Filter();
    static inline bool IsDirty = false;
    static void Describe(engine::TypeBuilder<LookCameraComponent>&) {}

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace game
