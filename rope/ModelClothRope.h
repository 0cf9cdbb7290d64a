#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"

namespace engine {
class Object;
}

namespace game {

// A hose or cable drawn as one mesh stretched between its own object and `anchor`: the mesh is
// modelled 10 units long along its forward axis, so it is scaled by the distance / 10.
class ModelClothRope : public engine::Component {
public:
    engine::Ref<engine::Object> anchor;

    static constexpr float kMeshLength = 10.0f;

    static void Describe(engine::TypeBuilder<ModelClothRope>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Tick();

    engine::Subscription _tick;
};

} // namespace game
