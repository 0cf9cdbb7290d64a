/*
 * Writes one of two layer masks into the camera's culling mask each time OnValue receives a flag.
 */
#include "player/VMCameraLayerMask.h"

#include "engine/reflect/Reflect.h"
#include "engine/render/Camera.h"

GS_REGISTER_TYPE(game::VMCameraLayerMask)

namespace game {

void VMCameraLayerMask::Describe(engine::TypeBuilder<VMCameraLayerMask>& t) {
    t.Base<AViewModel<bool, engine::Camera>>().Field("onTrue", &VMCameraLayerMask::onTrue).Field("onFalse", &VMCameraLayerMask::onFalse);
}

void VMCameraLayerMask::OnValue(const bool& v) {
    // Without a camera the flag is dropped, not kept for later.
    if (engine::Camera* cam = ComponentRef()) cam->cullingMask = (v ? onTrue : onFalse).value;
}

} // namespace game
