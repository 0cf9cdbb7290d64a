/*
 * Tracks whether a customer waits for its key and whether the key can be handed over now. Each
 * frame OnUpdate scans the customers in play and publishes the result through CanInteract and the
 * key bubble; CanGiveKey and SetFillAmount serve the code that runs the handover.
 */
#include "cars/ModelCashier.h"

#include <algorithm>

#include "cars/ModelCarCustomer.h"
#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/SpriteRenderer.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"
#include "stacking/IPlayer.h"
#include "stacking/StationUtil.h"
#include "tween/VMSpriteFill.h"

GS_REGISTER_TYPE(game::ModelCashier)

namespace game {

ModelCashier::ModelCashier() {
    EnableTicks(engine::Tick::Update);
}

void ModelCashier::Describe(engine::TypeBuilder<ModelCashier>& t) {
    t.Base<ALevelNodeContent<>>()
        .Field("radius", &ModelCashier::radius)
        .AtLeast(0)
        .Field("interactionPoint", &ModelCashier::interactionPoint)
        .Field("keyBabble", &ModelCashier::keyBabble)
        .Field("outLine", &ModelCashier::outLine)
        .Member("CanInteract", &ModelCashier::CanInteract);
}

::game::Filter<ModelCashier>& ModelCashier::Filter() {
    return Locator::Filter<ModelCashier>();
}

void ModelCashier::OnEnable() {
    Filter().Add(this);
    // Draws the kept progress again, so the ring matches _fill after the desk is switched back on.
    SetFillAmount(_fill);
}

void ModelCashier::OnDisable() {
    Filter().Remove(this);
}

bool ModelCashier::CanGiveKey() {
    // A built node answers before the player is looked up, so it needs no player at all.
    if (Level() > 0) return true;
    IPlayer* player = Locator::Resolve<IPlayer>();
    if (!player) return false;
    const engine::Transform& at = StationUtil::Point(interactionPoint, *this);
    return Helper::WithinRadius(player->Transform().Position(), at.Position(), radius);
}

void ModelCashier::SetFillAmount(float amount) {
    _fill = std::clamp(amount, 0.0f, 1.0f);
    // The fill is drawn as an arc in degrees: 0.25 becomes 90. Without a ring the progress is
    // still kept.
    if (engine::SpriteRenderer* ring = outLine.Get())
        ring->SetMaterialFloat(VMSpriteFill::kArcKey, float(_fill) * 360.0f);
}

void ModelCashier::OnUpdate() {
    bool waiting = false;
    for (ModelCarCustomer* customer : ModelCarCustomer::Customers().Items())
        waiting = waiting || customer->waitForKeys;
    CanInteract.SetValue(waiting);
    // Compared first so that SetActive runs only when the state flips.
    if (engine::Object* bubble = keyBabble.Get(); bubble && bubble->ActiveSelf() != waiting)
        bubble->SetActive(waiting);
}

} // namespace game
