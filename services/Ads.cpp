/*
 * Registers the advertisement services with the Locator under their interfaces for as long as they
 * exist, so other code finds them by interface. The interstitial service also runs countdowns in
 * the pre-update pass, which UpdateLastAd restarts. The view model follows the rewarded service's
 * Ready value; it looks for that service once, at its own creation, so the service must be
 * registered by then.
 */
#include "services/Ads.h"

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "player/ITouchInput.h"
#include "quests/IQuestQueue.h"

GS_REGISTER_TYPE(game::ServiceInterstitial)
GS_REGISTER_TYPE(game::ServiceRewarded)
GS_REGISTER_TYPE(game::ServiceBanner)
GS_REGISTER_TYPE(game::VMRewardedReady)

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
    // The first wait has its own length; later ones use activeTimeout, set in UpdateLastAd.
    _timerActive = float(firstTimeout);
    LoopUtil::SubscribePreUpdate(engine::Action::Bind<&ServiceInterstitial::Tick>(this));
}

void ServiceInterstitial::OnDestroy() {
    // Binds the same method and object as in OnCreate, since that pair identifies the subscription
    // to remove.
    LoopUtil::UnsubscribePreUpdate(engine::Action::Bind<&ServiceInterstitial::Tick>(this));
    Locator::Single<IInterstitial>().Detach(this);
}

void ServiceInterstitial::Tick() {
    // Timers stand still, without being reset, until enough quests are done: with startQuest 3,
    // progress 2 returns here and 3 goes on. Without a quest queue this gate does not apply.
    if (auto* quests = Locator::Resolve<IQuestQueue>())
        if (quests->QuestProgress().Value() < startQuest) return;
    const engine::Time& time = engine::Time::Get();
    // Paused or slowed game time does not count towards any timer.
    if (time.TimeScale() < 1.0f) return;
    const float dt = time.DeltaTime();
    // The timers are not clamped, so they run on below zero once their time is up.
    _timerActive -= dt;
    _timerDamage -= dt;
    _timerIdle -= dt;
}

void ServiceInterstitial::UpdateLastAd() {
    _timerActive = float(activeTimeout);
    _timerIdle = float(idleTimeout);
    // The avatar must not keep walking after the advertisement.
    if (auto* input = Locator::Resolve<ITouchInput>()) input->Release();
}

void ServiceRewarded::Describe(engine::TypeBuilder<ServiceRewarded>& t) {
    t.Base<ModelBehaviour>().Property<&ServiceRewarded::Ready>("Ready");
}

void ServiceRewarded::OnCreate() { Locator::Single<IRewarded>().Attach(this); }
void ServiceRewarded::OnDestroy() { Locator::Single<IRewarded>().Detach(this); }

void ServiceBanner::OnCreate() { Locator::Single<IBanner>().Attach(this); }
void ServiceBanner::OnDestroy() { Locator::Single<IBanner>().Detach(this); }

void VMRewardedReady::OnCreate() {
    // Ready is reached through the concrete class, so another implementation of IRewarded, or
    // none, leaves this object unsubscribed.
    auto* rewarded = dynamic_cast<ServiceRewarded*>(Locator::Resolve<IRewarded>());
    if (!rewarded) return;
    _service = rewarded;
    rewarded->Ready().Subscribe(engine::Delegate<void(const bool&)>::Bind<&VMRewardedReady::OnReady>(this));
}

void VMRewardedReady::OnDestroy() {
    // Uses the service remembered at creation, not a new lookup, so the subscription is removed
    // from the object that holds it; if that service is already gone, there is nothing to undo.
    if (ServiceRewarded* s = _service.Get())
        s->Ready().Unsubscribe(engine::Delegate<void(const bool&)>::Bind<&VMRewardedReady::OnReady>(this));
}

} // namespace game
