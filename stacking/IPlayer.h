#pragma once

#include <memory>
#include <span>

#include "player/JoystickState.h"
#include "stacking/StackableId.h"

namespace engine {
class Transform;
}

namespace game {

class LootableDefinition;

// The avatar the person steers, as the game flow, stations and zones reach it.
class IPlayer {
public:
    virtual ~IPlayer() = default;
    // The avatar's body: the first child of the player object.
    virtual engine::Transform& Transform() = 0;
    virtual void OnJoystick(JoystickState state) = 0;
    // Makes the player's camera state the camera's view, at once.
    virtual void FocusCamera() = 0;
    // The opening camera animation of a level.
    virtual void StartAnimation() = 0;
    virtual void SetWorkAnimation(bool state) = 0;
    // The carried stack holds an item of one of these kinds.
    virtual bool HaveStackable(std::span<const StackableId> acceptable) = 0;
    // The carried stack can take an item of that weight.
    virtual bool HaveSpace(int weight) = 0;
    // Sets the balance of that kind to 0.
    virtual void ClearBalance(const LootableDefinition& type) = 0;
    virtual std::shared_ptr<LootableDefinition> GetLootType() = 0;
    // The carried stack holds at least one item.
    virtual bool HaveAnyStack() = 0;
    // Every carried item is of kind `id`; true for an empty stack.
    virtual bool HaveOnlyId(StackableId id) = 0;
};

} // namespace game
