#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

class Component;
class Object;

enum class UiPointerType : uint8_t { Down, Move, Up };

// One pointer event as the input system reports it.
struct UiPointerEvent {
    int pointerId = -1; // -1 the mouse, touches from 0
    UiPointerType type = UiPointerType::Down;
    glm::vec2 position{0.0f}; // logical pixels, origin top left, y down
};

// What a handler is told about the pointer.
struct UiPointerData {
    int pointerId = -1;
    glm::vec2 position{0.0f};      // now, logical pixels
    glm::vec2 pressPosition{0.0f}; // where the press began (for a hover: the position)
    glm::vec2 delta{0.0f};         // since this pointer's previous event
    bool pressed = false;          // held down during this event
    bool dragging = false;         // moved past the drag threshold since the press
};

// Handlers are components of a UI element (or of one of its ancestors: an event goes to the
// nearest object, from the element hit upwards, that has an enabled component implementing the
// interface). An element is hit when it has an enabled graphic with raycastTarget set.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const UiPointerData& e) = 0;
};
// Sent to the handler found at the press, wherever the pointer is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const UiPointerData& e) = 0;
};
// Sent after the up when the press and the release found the same click handler, and no drag
// handler on another object took the press over.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const UiPointerData& e) = 0;
};
// While pressed: every move, to the handler found at the press. While hovering (a mouse): to the
// handler under the pointer.
class IPointerMoveHandler {
public:
    virtual ~IPointerMoveHandler() = default;
    virtual void OnPointerMove(const UiPointerData& e) = 0;
};
// A drag begins once a pressed pointer moves past the drag threshold; the handler found at the
// press gets begin, a drag per move, and end at the release.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const UiPointerData& e) {}
    virtual void OnDrag(const UiPointerData& e) = 0;
    virtual void OnEndDrag(const UiPointerData& e) {}
};

// Routes pointer events to the topmost UI element under the pointer: immediate-mode windows first,
// then canvases from the highest sort order down, and inside a canvas later siblings before
// earlier ones and children before parents. Hit tests run against the layout as it is at the call
// (never a previous frame's hover state), so a tap on a button that appeared this frame finds it.
// A pointer that went down on the UI keeps it until its up: the joystick surface keeps a drag that
// passes over a button, and a button keeps a press that slides off it (no click then).
class UiEventSystem {
public:
    // Called by the input system for each pointer event, in order. Returns true when the UI took
    // it: a down on an element or window, and every later move and the up of that pointer.
    static bool HandlePointer(const UiPointerEvent& event);
    // Whether a raycast target of a canvas with a ray caster, or an immediate-mode window, is at
    // the logical point. A full-screen joystick surface counts.
    static bool IsPointerOverUi(glm::vec2 logicalPoint);
    // The object of the topmost raycast target at the point, or null.
    static Object* RaycastTop(glm::vec2 logicalPoint);

    // Movement in logical pixels after which a press becomes a drag. Default 10.
    static void SetDragThreshold(float pixels);
    static float DragThreshold();
    // Forgets every pointer in progress (a new World, tests).
    static void Reset();
};

} // namespace engine
