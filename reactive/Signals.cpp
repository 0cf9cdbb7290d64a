/*
 * Threshold tests for floats and ints; both bounds are inclusive, so 5 against 5 passes Min and
 * Max alike.
 */
#include "reactive/Signals.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace game {

bool Compare(ComparsionMode mode, float value, float condition) {
    switch (mode) {
    // No positive float is below denorm_min, so a nonzero difference fails, as does a NaN on
    // either side.
    case ComparsionMode::Exact: return std::abs(value - condition) < std::numeric_limits<float>::denorm_min();
    case ComparsionMode::Min: return value >= condition;
    case ComparsionMode::Max: return value <= condition;
    }
    // Reached only by a mode cast from a number outside the enumerators.
    throw std::out_of_range("comparison mode out of range: " + std::to_string(int(mode)));
}

bool Compare(ComparsionMode mode, int value, int condition) {
    switch (mode) {
    case ComparsionMode::Exact: return value == condition;
    case ComparsionMode::Min: return value >= condition;
    case ComparsionMode::Max: return value <= condition;
    }
    throw std::out_of_range("comparison mode out of range: " + std::to_string(int(mode)));
}

} // namespace game
