#pragma once

#include <cstdint>

#include "engine/core/Enum.h"

namespace game {

// Kinds of items. The numbers are stable identifiers (saved data and scenes use them): car parts
// come as a used kind (x00) and fresh grades (x01..x03); from 501 up are components.
enum class StackableId : int32_t {
    Electrolyte = 1,
    Water = 11,
    Paint = 12,
    Fuel = 21,
    Battery = 22,
    Foam = 31,
    WheelUsed = 100,
    WheelFresh1 = 101,
    WheelFresh2 = 102,
    WheelFresh3 = 103,
    EngineUsed = 200,
    EngineFresh1 = 201,
    EngineFresh2 = 202,
    EngineFresh3 = 203,
    SpoilerUsed = 300,
    SpoilerFresh1 = 301,
    SpoilerFresh2 = 302,
    SpoilerFresh3 = 303,
    AccumulatorUsed = 400,
    AccumulatorFresh1 = 401,
    AccumulatorFresh2 = 402,
    AccumulatorFresh3 = 403,
    DiskFresh1 = 501,
    TireFresh1 = 601,
    EngineFirstDetail1 = 701,
    EngineSecondDetail1 = 801,
    SpoilerDetail1 = 901,
    SpoilerDetail2 = 1001,
};

// How a converter shows one of its sources; Icon1 and Icon2 get a counter bubble.
enum class BubbleRole : int32_t { None = 0, Icon1 = 1, Icon2 = 2, Starter = 3 };

} // namespace game

GS_ENUM_TRAITS(game::StackableId, Electrolyte, Water, Paint, Fuel, Battery, Foam, WheelUsed, WheelFresh1,
               WheelFresh2, WheelFresh3, EngineUsed, EngineFresh1, EngineFresh2, EngineFresh3, SpoilerUsed,
               SpoilerFresh1, SpoilerFresh2, SpoilerFresh3, AccumulatorUsed, AccumulatorFresh1,
               AccumulatorFresh2, AccumulatorFresh3, DiskFresh1, TireFresh1, EngineFirstDetail1,
               EngineSecondDetail1, SpoilerDetail1, SpoilerDetail2);
GS_ENUM_TRAITS(game::BubbleRole, None, Icon1, Icon2, Starter);
