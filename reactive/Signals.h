#pragma once

#include <cstdint>

#include "engine/core/Enum.h"

namespace game {

// Marker of signal payloads that emitters send into models.
struct ISignal {};

struct SignalClick : ISignal {};

struct SignalSlider : ISignal {
    float Value = 0.0f;
};

// Threshold test of the threshold view models.
enum class ComparsionMode : int32_t { Exact = 0, Min = 1, Max = 2 };

// Whether `value` meets `condition` by `mode`; a mode outside the three raises out_of_range.
bool Compare(ComparsionMode mode, float value, float condition);
bool Compare(ComparsionMode mode, int value, int condition);

} // namespace game

GS_ENUM_TRAITS(game::ComparsionMode, Exact, Min, Max);
