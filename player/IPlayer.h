#pragma once

#include <memory>

#include "player/JoystickState.h"

namespace engine {
class Transform;
}

namespace game {

class LootableDefinition;

// The avatar the person steers, as the game flow, stations and zones reach it.
// (The carried-stack queries join this interface with the stacks.)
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
    // Sets the balance of that kind to 0.
    virtual void ClearBalance(const LootableDefinition& type) = 0;
    virtual std::shared_ptr<LootableDefinition> GetLootType() = 0;
};

} // namespace game
