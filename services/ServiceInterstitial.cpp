/*
 * Runs three countdowns that other code reads to pace advertisements. Tick, subscribed to the
 * loop's pre-update, takes the frame time off all of them, but only while its quest and time-scale
 * conditions hold. UpdateLastAd reloads two of them. Nothing stops a timer at zero, so it runs on
 * into negative values.
 */
#include "services/ServiceInterstitial.h"

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "player/ITouchInput.h"
#include "quests/IQuestQueue.h"
#include "reactive/ObservableData.h"

GS_REGISTER_TYPE(game::ServiceInterstitial)

namespace game {

void ServiceInterstitial::Describe(engine::TypeBuilder<ServiceInterstitial>& t) {
    t.Field("firstTimeout", &ServiceInterstitial::firstTimeout)
        .AtLeast(0)
        .Field("activeTimeout", &ServiceInterstitial::activeTimeout)
        .AtLeast(0)
        .Field("idleTimeout", &ServiceInterstitial::idleTimeout)
        .AtLeast(0)
        .Field("damageTimeout", &ServiceInterstitial::damageTimeout)
        .AtLeast(0)
        .Field("startQuest", &ServiceInterstitial::startQuest)
        .AtLeast(0);
}

void ServiceInterstitial::OnCreate() {
    Locator::Single<IInterstitial>().Attach(this);
    _timerActive = float(firstTimeout);
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ServiceInterstitial::Tick>(this), _tick);
}

void ServiceInterstitial::OnDestroy() {
    Locator::Single<IInterstitial>().Detach(this);
}

void ServiceInterstitial::Tick() {
    // With startQuest at 14, progress 13 holds all the timers still and 14 lets them run. If no
    // quest queue is attached, this condition is skipped.
    if (auto* quests = Locator::Resolve<IQuestQueue>())
        if (quests->QuestProgress().Value() < startQuest) return;
    const engine::Time& time = engine::Time::Get();
    // Slow motion stops the countdowns just as a pause does: a scale of 0.5 returns here too.
    if (time.TimeScale() < 1.0f) return;
    const float dt = time.DeltaTime();
    _timerActive -= dt;
    _timerDamage -= dt;
    _timerIdle -= dt;
}

void ServiceInterstitial::UpdateLastAd() {
    // The damage timer is left as it is.
    _timerActive = float(activeTimeout);
    _timerIdle = float(idleTimeout);
    // The avatar must not keep walking after the advertisement.
    if (auto* input = Locator::Resolve<ITouchInput>()) input->Release();
}

} // namespace game
