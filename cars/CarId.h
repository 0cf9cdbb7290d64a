/*
 * Numbers the car templates from 0 to 16 and repeats their names for the enum traits.
 */
#pragma once

#include <cstdint>

#include "engine/core/Enum.h"

namespace game {

// The car templates. The numbers are stable identifiers (scenes and databases use them).
enum class CarId : int32_t {
    FirstCarDirty = 0,
    CarRustyBlue = 1,
    CarRustyPink = 2,
    CarRustyOrange = 3,
    CarRustyPurple = 4,
    PickupRustyGreen = 5,
    PickupRustyDeepblue = 6,
    PickupRustyYellow = 7,
    SportcarGreen = 8,
    SportcarPurple = 9,
    SportcarWhite = 10,
    JeepYellow = 11,
    JeepBlue = 12,
    JeepAqua = 13,
    SuvOrange = 14,
    SuvPurple = 15,
    SuvBlue = 16,
};

} // namespace game

// Lists the same seventeen names as the enum, in the same order; an id added above has to be added
// here too.
GS_ENUM_TRAITS(game::CarId, FirstCarDirty, CarRustyBlue, CarRustyPink, CarRustyOrange, CarRustyPurple,
               PickupRustyGreen, PickupRustyDeepblue, PickupRustyYellow, SportcarGreen, SportcarPurple,
               SportcarWhite, JeepYellow, JeepBlue, JeepAqua, SuvOrange, SuvPurple, SuvBlue);
