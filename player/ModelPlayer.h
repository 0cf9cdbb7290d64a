/*
 * Puts one interface in front of the player's parts, so that game flow and stations need not know
 * the components. The inline queries go through the accessors below, which find a component on
 * first use, and so they throw as those do when it is missing. State for the animation flows the
 * other way, out through the observables.
 */
#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "reactive/ModelBehaviour.h"
#include "stacking/IPlayer.h"
#include "stacking/StackComponent.h"
#include "tween/EZ.h"

namespace game {

class CameraState;
class LooterComponent;
class LootableDefinition;
class WalkerComponent;

// The avatar's model: the service behind IPlayer. It owns (among its children) the walker, the
// carried stack, the loot collector and the camera anchor, and publishes the observables that
// drive the character's animation.
class ModelPlayer : public ModelBehaviour, public IPlayer {
public:
    // Update ticks are needed for OnUpdate, which republishes the walking speed and resets
    // ScooterActive.
    ModelPlayer() { EnableTicks(engine::Tick::Update); }

    std::shared_ptr<LootableDefinition> lootType;

    // Follows the carried stack: true while it has at least one item, refreshed on each stack
    // update.
    ObservableData<bool> IsHolding{false};
    ObservableData<bool> IsWorking{false};
    // Fired when the opening animation ends, after its 1 s delay and 1 s zoom.
    ObservableChannel TriggerIdle;
    ObservableData<float> Speed{0.0f};
    ObservableData<bool> ScooterActive{false};

    // IPlayer
    engine::Transform& Transform() override;
    void OnJoystick(JoystickState state) override;
    void FocusCamera() override;
    void StartAnimation() override;
    void SetWorkAnimation(bool state) override { IsWorking.SetValue(state); }
    bool HaveStackable(std::span<const StackableId> acceptable) override { return Stack().HaveAny(acceptable); }
    bool HaveSpace(int weight) override { return Stack().HaveSpace(weight); }
    void ClearBalance(const LootableDefinition& type) override;
    std::shared_ptr<LootableDefinition> GetLootType() override { return lootType; }
    bool HaveAnyStack() override { return Stack().Count() > 0; }
    // Compares the count of this kind with the total: 2 of 3 gives false, while an empty stack
    // gives 0 == 0, so true.
    bool HaveOnlyId(StackableId id) override { return Stack().CountTyped(id) == Stack().Count(); }

    // A negative amount lowers the balance; ClearBalance relies on this.
    void Receive(const LootableDefinition& type, int amount);
    int GetAmount(const LootableDefinition& type);
    void ShowRewarded(engine::Action action);

    // These four return a live reference or throw std::logic_error; they never return null.
    StackComponent& Stack();
    WalkerComponent& Walker();
    CameraState& Camera();
    LooterComponent& Looter();

    static void Describe(engine::TypeBuilder<ModelPlayer>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;

private:
    void OnScooter(const bool& value);
    void OnStack(const StackComponent::ItemList& items);
    void OnLoot(const LootableDefinition& type);

    // Filled lazily by the accessors, so an empty one means not looked up yet or gone.
    engine::Transient<engine::Ref<WalkerComponent>> _walker;
    engine::Transient<engine::Ref<StackComponent>> _stack;
    engine::Transient<engine::Ref<CameraState>> _cameraState;
    engine::Transient<engine::Ref<LooterComponent>> _looter;
    engine::Transient<EZ> _opening;
    engine::Subscription _onScooter, _onStack, _onLoot;
};

} // namespace game
