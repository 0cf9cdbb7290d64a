#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Enum.h"

namespace engine {

// The feedback patterns a phone's haptics offer.
enum class HapticPattern { Light, Medium, Heavy, Selection, Success, Warning, Failure };

// Haptic feedback. On a desktop the patterns become short rumbles of the first game controller
// that has one, once the program has started SDL's game-controller subsystem; without one (and
// headless) nothing is felt. Every call is recorded either way. Main thread only.
class Haptics {
public:
    static void Play(HapticPattern pattern);
    // Every pattern played since start (or the last reset), oldest first.
    static const std::vector<HapticPattern>& Played();
    // Forgets the record and closes the controller (tests).
    static void ResetForTests();
};

} // namespace engine

GS_ENUM_TRAITS(engine::HapticPattern, Light, Medium, Heavy, Selection, Success, Warning, Failure);
