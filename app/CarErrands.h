#pragma once

#include "app/ItemErrands.h"

namespace game {

class StackComponent;

// Where a person goes next to keep the cars moving, judging by what the garage shows: with the
// winch's rope in hand, to the car waiting in the yard; to the cashier's desk while a customer
// waits there for a key nobody hands over; with items for a service point that has a car and
// waits for them (fetching them first); and to the winch to pick up its rope while a car waits
// in the yard.
class CarErrands {
public:
    // `carried` is the player's stack; false when no car needs the player now.
    static bool Next(StackComponent& carried, ItemErrands::Target& out);
};

} // namespace game
