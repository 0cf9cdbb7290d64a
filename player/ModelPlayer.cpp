/*
 * Ties the player's child components to the rest of the game. Input and camera calls go down to
 * the walker and the camera anchor, while stack and loot events come back up through subscriptions
 * made in OnCreate and end in observables, the balance, the advertisement idle timer and
 * vibration. Those services are looked up at each use and skipped when absent, but a missing child
 * component throws.
 */
#include "player/ModelPlayer.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "loot/ILootableBalance.h"
#include "loot/LootableDefinition.h"
#include "loot/LooterComponent.h"
#include "player/CameraState.h"
#include "player/IInterstitial.h"
#include "player/IRewarded.h"
#include "player/WalkerComponent.h"
#include "stacking/IVibration.h"

GS_REGISTER_TYPE(game::ModelPlayer)

namespace game {

void ModelPlayer::Describe(engine::TypeBuilder<ModelPlayer>& t) {
    t.Base<ModelBehaviour>()
        .Field("lootType", &ModelPlayer::lootType)
        .Member("IsHolding", &ModelPlayer::IsHolding)
        .Member("IsWorking", &ModelPlayer::IsWorking)
        .Member("TriggerIdle", &ModelPlayer::TriggerIdle)
        .Member("Speed", &ModelPlayer::Speed)
        .Member("ScooterActive", &ModelPlayer::ScooterActive);
}

namespace {
template <class T>
T& Require(engine::Ref<T>& cache, ModelPlayer& player, const char* what) {
    // Searches the children only while the cached reference is empty, so later calls cost no
    // search.
    if (!cache) cache = player.GetComponentInChildren<T>(true);
    if (!cache) throw std::logic_error(std::string("the player object has no ") + what);
    return *cache;
}
} // namespace

StackComponent& ModelPlayer::Stack() { return Require(_stack, *this, "stack"); }
WalkerComponent& ModelPlayer::Walker() { return Require(_walker, *this, "walker"); }
CameraState& ModelPlayer::Camera() { return Require(_cameraState, *this, "camera state"); }
LooterComponent& ModelPlayer::Looter() { return Require(_looter, *this, "looter"); }

void ModelPlayer::OnCreate() {
    // The player never detaches: the next level's player replaces it.
    Locator::Single<IPlayer>().Attach(this);
    ScooterActive.Subscribe(engine::Delegate<void(const bool&)>::Bind<&ModelPlayer::OnScooter>(this),
                            _onScooter);
    // Stack() and Looter() resolve here, so a player object lacking either one throws during
    // creation.
    Stack().OnUpdate.Subscribe(
        engine::Delegate<void(const StackComponent::ItemList&)>::Bind<&ModelPlayer::OnStack>(this), _onStack);
    Looter().OnLoot.Subscribe(LootEvent::Callback::Bind<&ModelPlayer::OnLoot>(this), _onLoot);
}

void ModelPlayer::OnDestroy() {
    // The opening chain's last call holds a raw pointer to this player, so it must not outlive it.
    _opening.Clear();
}

void ModelPlayer::OnUpdate() {
    // Uses the cached walker directly; the other branch searches for it, and throws if there is
    // none.
    if (WalkerComponent* w = _walker.Get()) Speed.SetValue(w->MoveSpeed.Value());
    else Speed.SetValue(Walker().MoveSpeed.Value());
    // Falls back to false on each update, so whatever keeps the scooter active has to set it again
    // every frame.
    ScooterActive.SetValue(false);
}

engine::Transform& ModelPlayer::Transform() {
    engine::Transform& t = GetTransform();
    if (t.ChildCount() == 0) throw std::logic_error("the player object has no body (first child)");
    return *t.GetChild(0);
}

void ModelPlayer::OnJoystick(JoystickState state) { Walker().OnJoystick(state); }

void ModelPlayer::FocusCamera() { Camera().Warp(); }

void ModelPlayer::StartAnimation() {
    CameraState& cam = Camera();
    cam.Zoom = 0.3f;
    cam.Warp();
    // Drops an opening still in progress, so that two chains never drive Zoom together.
    _opening.Clear();
    engine::Ref<CameraState> ref(&cam);
    ModelPlayer* self = this;
    _opening = EZ::Spawn()
                   .Delay(1.0f)
                   .Tween(1.0f,
                          [ref](EZData d) {
                              // Zoom runs from 0.3 to 1: at Linear 0.5 it is 0.3 + 0.35 = 0.65.
                              ref->Zoom = 0.3f + 0.7f * std::clamp(d.Linear, 0.0f, 1.0f);
                          })
                   .Call([self](EZData) { self->TriggerIdle.Invoke(); });
}

// Receives the negated current amount: a balance of 7 gets -7 and ends at 0.
void ModelPlayer::ClearBalance(const LootableDefinition& type) { Receive(type, -GetAmount(type)); }

void ModelPlayer::Receive(const LootableDefinition& type, int amount) {
    if (auto* balance = Locator::Resolve<ILootableBalance>()) balance->Receive(type, amount);
}

int ModelPlayer::GetAmount(const LootableDefinition& type) {
    auto* balance = Locator::Resolve<ILootableBalance>();
    return balance ? balance->GetAmount(type) : 0;
}

// With no advertisement service, nothing is shown and the action is not passed on.
void ModelPlayer::ShowRewarded(engine::Action action) {
    if (auto* rewarded = Locator::Resolve<IRewarded>()) rewarded->Show(action);
}

// Sends the walker a zero-length release whichever way the flag changed, since the value is
// ignored.
void ModelPlayer::OnScooter(const bool&) { Walker().OnJoystick({glm::vec2(0.0f), JoystickEvent::Release}); }

void ModelPlayer::OnStack(const StackComponent::ItemList& items) {
    IsHolding.SetValue(!items.empty());
    if (auto* ads = Locator::Resolve<IInterstitial>()) ads->ResetIdle();
}

// Each event is worth one unit, so a pile of 5 units arrives here as five calls.
void ModelPlayer::OnLoot(const LootableDefinition& type) {
    Receive(type, 1);
    if (auto* ads = Locator::Resolve<IInterstitial>()) ads->ResetIdle();
    if (auto* vibration = Locator::Resolve<IVibration>()) vibration->Light();
}

} // namespace game
