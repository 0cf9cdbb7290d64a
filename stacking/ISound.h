#pragma once

#include "engine/core/Enum.h"

namespace game {

template <class T>
class ObservableData;

// The game's sound effects, by what happened.
//   Coin          money reaches the balance (a pile collected, a reward)
//   Pick, Drop    an item lands on the player's stack, or leaves it for a station
//   Build         a level node is built or upgraded
//   QuestComplete a quest is completed
//   CarServiced   a service point finishes a car (service points)
//   CashRegister  money is paid: a pay zone's step, a customer at the cashier
enum class SoundId { Coin, Pick, Drop, Build, QuestComplete, CarServiced, CashRegister };

// Short sound effects, switched by the player ("soundActive") and rate-limited per sound.
class ISound {
public:
    virtual ~ISound() = default;
    virtual ObservableData<bool>& IsActive() = 0;
    // Plays the effect unless sound is switched off or the same effect began moments ago.
    virtual void Play(SoundId sound) = 0;
};

} // namespace game

GS_ENUM_TRAITS(game::SoundId, Coin, Pick, Drop, Build, QuestComplete, CarServiced, CashRegister);
