#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "foundation/Filter.h"
#include "progression/ALevelNodeContent.h"

namespace engine {
class Object;
class SpriteRenderer;
} // namespace engine

namespace game {

// The cashier's desk, a station of its own node: while a customer waits for its key, the key
// bubble shows; the key is handed over while the player stands at interactionPoint, or by the
// cashier alone once the node is built. The handover's progress is the ring's fill.
class ModelCashier : public ALevelNodeContent<> {
public:
    // The player hands keys over strictly closer than this to interactionPoint, on the ground.
    float radius = 2.0f;
    // Without one, the cashier's own position.
    engine::Ref<engine::Object> interactionPoint;
    // Shown exactly while a customer waits for a key.
    engine::Ref<engine::Object> keyBabble;
    // The progress ring: a radial fill of its sprite, 0..1 of a full turn.
    engine::Ref<engine::SpriteRenderer> outLine;

    // A customer is waiting for its key.
    ObservableData<bool> CanInteract{false};

    ModelCashier();

    // The player is near or the cashier has been hired.
    bool CanGiveKey();
    // The handover's progress [0..1]; kept here and drawn on outLine.
    float FillAmount() const { return _fill; }
    void SetFillAmount(float amount);

    // Every active cashier.
    static ::game::Filter<ModelCashier>& Filter();

    static void Describe(engine::TypeBuilder<ModelCashier>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    engine::Transient<float> _fill;
};

} // namespace game
