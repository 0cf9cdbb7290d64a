#pragma once

#include <cstdint>

#include "engine/core/Enum.h"

namespace game {

// The services a car can need. The numbers are stable identifiers (scenes use them); Wheels,
// Engine and Spoiler are done by swapping parts on the car.
enum class ServiceType : int32_t {
    Wheels = 0,
    Wash = 11,
    Paint = 12,
    RefillFuel = 21,
    RefillEnergy = 22,
    Foam = 31,
    Engine = 101,
    Spoiler = 102,
    Accumulator = 103,
    Electrolyte = 1000,
};

} // namespace game

GS_ENUM_TRAITS(game::ServiceType, Wheels, Wash, Paint, RefillFuel, RefillEnergy, Foam, Engine, Spoiler,
               Accumulator, Electrolyte);
