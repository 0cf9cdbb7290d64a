/*
 * Records each requested pattern and plays it as a rumble if a suitable controller is found. Play
 * writes the record first, then has Controller() find or reuse a device and RumbleOf() supply
 * strengths and length. The record and the open controller live in one shared State.
 */
#include "engine/platform/Haptics.h"

#include <cstdint>

#include <SDL.h>

namespace engine {

namespace {

// Motor strengths run from 0 to 0xFFFF; `ms` is the length in milliseconds.
struct Rumble {
    uint16_t low, high;
    uint32_t ms;
};

// Rough equivalents of the phone patterns: strength of the two motors and length.
Rumble RumbleOf(HapticPattern p) {
    switch (p) {
    case HapticPattern::Light:
        return {0x1800, 0x3000, 20};
    case HapticPattern::Medium:
        return {0x4000, 0x6000, 35};
    case HapticPattern::Heavy:
        return {0x9000, 0xA000, 50};
    case HapticPattern::Selection:
        return {0x0000, 0x2000, 10};
    case HapticPattern::Success:
        return {0x3000, 0x8000, 60};
    case HapticPattern::Warning:
        return {0x6000, 0x6000, 80};
    case HapticPattern::Failure:
        return {0xA000, 0x4000, 120};
    }
    // Reached only by a value outside the enumerators.
    return {0, 0, 0};
}

struct State {
    std::vector<HapticPattern> played;
    // Owned handle: closed when found detached, or by ResetForTests.
    SDL_GameController* controller = nullptr;
};

State& S() {
    static State s;
    return s;
}

// The first attached game controller that can rumble, opened on first use.
SDL_GameController* Controller() {
    State& s = S();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return nullptr;
    // The cached handle is reused only while its device is attached; after an unplug it is closed
    // and the search starts again.
    if (s.controller && SDL_GameControllerGetAttached(s.controller)) return s.controller;
    if (s.controller) SDL_GameControllerClose(s.controller);
    s.controller = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        if (SDL_GameControllerHasRumble(c)) {
            s.controller = c;
            break;
        }
        // Opened only to ask about rumble, so it is closed again before trying the next device.
        SDL_GameControllerClose(c);
    }
    return s.controller;
}

} // namespace

void Haptics::Play(HapticPattern pattern) {
    S().played.push_back(pattern);
    if (SDL_GameController* c = Controller()) {
        const Rumble r = RumbleOf(pattern);
        // SDL replaces a rumble still running, so quick successive patterns do not queue.
        SDL_GameControllerRumble(c, r.low, r.high, r.ms);
    }
}

const std::vector<HapticPattern>& Haptics::Played() {
    return S().played;
}

void Haptics::ResetForTests() {
    State& s = S();
    s.played.clear();
    // Closing needs the subsystem running; the pointer is cleared either way.
    if (s.controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) SDL_GameControllerClose(s.controller);
    s.controller = nullptr;
}

} // namespace engine
