#pragma once

#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "reactive/AViewModel.h"

namespace game {

// Tilts its object about x by −tiltMultplier × value degrees.
class VMScooterTilt : public AViewModel<float> {
public:
    float tiltMultplier = 1.0f;
    static void Describe(engine::TypeBuilder<VMScooterTilt>& t) {
        t.Base<AViewModel<float>>().Field("tiltMultplier", &VMScooterTilt::tiltMultplier);
    }

protected:
    void OnValue(const float& v) override { GetTransform().SetLocalEulerAngles({-tiltMultplier * v, 0, 0}); }
};

} // namespace game
