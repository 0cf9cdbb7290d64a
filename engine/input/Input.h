#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/KeyCode.h"

namespace engine {

class World;
struct HookId;

enum class PointerPhase : uint8_t { Down, Move, Up };

// One injected event, as a recording keeps it and a replay gives it back.
struct InjectedInput {
    enum class Kind : uint8_t { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, ReleaseAll };
    Kind kind = Kind::ReleaseAll;
    int pointerId = 0;
    glm::vec2 position{0.0f}; // [(x, y) logical pixels]
    KeyCode key = KeyCode::None;
};

// One pointer event. Positions are logical pixels (Screen::Width x Screen::Height, origin top
// left, y down).
struct PointerEvent {
    PointerPhase phase = PointerPhase::Down;
    // -1 is the mouse; touches are numbered from 0 (the lowest number free at touch-down).
    int pointerId = -1;
    glm::vec2 position{0.0f};
    // Since this pointer's previous event.
    glm::vec2 delta{0.0f};
    // Where the current press began; for a hovering mouse, its position.
    glm::vec2 pressPosition{0.0f};
    // Down during this event: true for Down and for a drag's Move, false for Up and for a
    // hovering mouse's Move.
    bool pressed = false;
};

// Receives pointer events in priority order. Returning true consumes the event: later listeners
// do not see it, and a consumed Down captures the pointer, so its Moves and its Up go to this
// listener only, until the Up (the joystick keeps a drag that passes over a button).
class IPointerListener {
public:
    virtual ~IPointerListener() = default;
    virtual bool OnPointer(const PointerEvent& event) = 0;
};

// Listener priorities: higher goes first; equal priorities go in the order of registration.
namespace PointerPriority {
constexpr int UI = 100;
constexpr int Fallback = 0;
} // namespace PointerPriority

// Smoothing of a keyboard axis, in units per second.
struct AxisSettings {
    float gravity = 3.0f;     // back towards 0 when no key is held
    float sensitivity = 3.0f; // towards the held direction
    float dead = 0.001f;      // |value| below this reads as 0
    bool snap = true;         // pressing the opposite direction jumps to 0 first
};

// Keyboard and pointer input, process-wide. Events (from the window or injected) are queued and
// delivered in the EarlyUpdate entry "Input" at the start of the frame; the state queries answer
// for the current frame from then on. The first use attaches the entry to the current World.
class Input {
public:
    // --- Keyboard (this frame) ---
    static bool GetKey(KeyCode key);
    // Went down / up in this frame.
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Any key or pointer held.
    static bool AnyKey();
    // Any key or pointer went down in this frame.
    static bool AnyKeyDown();
    // "Horizontal" (A/D, Left/Right) and "Vertical" (S/W, Down/Up): smoothed values in [-1, 1].
    // An unknown name reads 0.
    static float GetAxis(std::string_view name);
    // The same without smoothing: -1, 0 or 1.
    static float GetAxisRaw(std::string_view name);
    static void SetAxisSettings(const AxisSettings& settings);

    // --- Pointers (this frame) ---
    // Pointers held down now.
    static int PressedCount();
    static bool IsPointerDown(int pointerId);
    // The latest position of any pointer (the mouse position on a desktop).
    static glm::vec2 PointerPosition();

    // --- Listeners ---
    // [in] listener  kept by address until removed; remove it before it dies
    // [in] priority  higher first (PointerPriority)
    static void AddPointerListener(IPointerListener& listener, int priority);
    static void RemovePointerListener(IPointerListener& listener);

    // --- Injection: the same events a person makes, for the window, tests and autoplay ---
    static void InjectPointerDown(int pointerId, glm::vec2 position);
    // Of a pointer that is down: a drag. Of one that is up: a hover.
    static void InjectPointerMove(int pointerId, glm::vec2 position);
    static void InjectPointerUp(int pointerId, glm::vec2 position);
    static void InjectKeyDown(KeyCode key);
    static void InjectKeyUp(KeyCode key);
    // Lets go of every key and pointer (the window lost focus).
    static void InjectReleaseAll();
    // Any of the above (a replay).
    static void Inject(const InjectedInput& event);
    // Is called with every injected event as it is queued, whoever injects it (a recording);
    // empty for none. One observer at a time.
    static void SetInjectionObserver(std::function<void(const InjectedInput&)> observer);

    // --- Frame ---
    // Delivers the queued events and advances the axes by `deltaSeconds`. The "Input" entry calls
    // it with the frame's unscaled step; call it directly only without a World.
    static void Update(float deltaSeconds);
    // Gives `world` its "Input" entry, at the start of EarlyUpdate, if it has none yet; returns
    // the entry (to place hooks beside it).
    static HookId Attach(World& world);
    // Events waiting for the next Update.
    static size_t QueuedCount();
    // Back to the state of a fresh process: no listeners, no keys, empty queue (tests).
    static void ResetForTests();
};

} // namespace engine
