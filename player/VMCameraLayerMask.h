#pragma once

#include "engine/core/Layers.h"
#include "reactive/AViewModel.h"

namespace engine {
class Camera;
}

namespace game {

// Switches the camera's visible layers by a bound flag.
class VMCameraLayerMask : public AViewModel<bool, engine::Camera> {
public:
    engine::LayerMask onTrue = engine::LayerMask::Everything();
    engine::LayerMask onFalse = engine::LayerMask::Everything();
    static void Describe(engine::TypeBuilder<VMCameraLayerMask>& t);

protected:
    void OnValue(const bool& v) override;
};

} // namespace game
