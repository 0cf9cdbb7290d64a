#include "loot/ServiceLootAnimations.h"

#include <algorithm>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "foundation/Locator.h"
#include "loot/ModelLootableStack.h"

GS_REGISTER_TYPE(game::ServiceLootAnimations)

namespace game {

namespace {

// By value: the frame outlives the caller's arguments. The waits are kept against deadlines
// from the start, so several notes leave in one frame when the waits are shorter than frames.
engine::Task<> Stream(std::shared_ptr<LootableDefinition> type, int amount, engine::Ref<engine::Object> src,
                      engine::Ref<engine::Object> dest) {
    if (!type) co_return;
    const int count = std::min(amount, ServiceLootAnimations::MaxNotes);
    engine::Time& time = engine::Time::Get();
    double due = time.UnscaledTime();
    int delay = 100;
    for (int i = 0; i < count; ++i) {
        due += delay / 1000.0;
        if (time.UnscaledTime() < due)
            co_await engine::Delay((due - time.UnscaledTime()) * 1000.0, engine::Clock::Unscaled);
        delay -= delay / 5;
        // Either end destroyed meanwhile (its level unloaded): the rest of the stream is moot.
        engine::Object* from = src.Get();
        engine::Object* to = dest.Get();
        if (!from || !to) co_return;
        ModelLootableStack::Animate(*type, from->GetTransform(), to->GetTransform());
    }
}

} // namespace

void ServiceLootAnimations::OnCreate() {
    Locator::Single<ILootAnimations>().Attach(this);
}

void ServiceLootAnimations::OnDestroy() {
    Locator::Single<ILootAnimations>().Detach(this);
}

engine::Task<> ServiceLootAnimations::Animate(LootEntry prefab, engine::Transform& src,
                                              engine::Transform& dest) {
    return Stream(std::move(prefab.type), prefab.amount, engine::Ref<engine::Object>(&src.GetObject()),
                  engine::Ref<engine::Object>(&dest.GetObject()));
}

} // namespace game
