/*
 * Turns raw pointer events into handler calls, keeping one slot of state per pointer id. A press
 * looks up its handlers once and stores them in the slot; later moves and the release go to those,
 * wherever the pointer is by then. Hovering moves and point queries run a new hit test instead,
 * which rebuilds the shared tree first. The slots and the ImGui flag are global to the file, so
 * events must arrive one at a time and in order.
 */
#include "engine/ui/UiEventSystem.h"

#include <array>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/detail/UiTree.h"

namespace engine {

namespace {

float g_dragThreshold = 10.0f;

// Everything kept about one pointer between its events. Handlers are held as Refs: a handler
// may destroy its own object while the pointer is still down.
struct PointerState {
    int id = 0;
    // The slot belongs to `id`. It stays set after a release, so lastPos survives for the next
    // hover delta.
    bool used = false;
    bool down = false;
    bool imgui = false; // the press belongs to an immediate-mode window
    bool ui = false;    // the press hit a retained element
    bool interactable = true;
    bool dragging = false;
    // Cleared when a drag on another object takes the press over; the release then sends no click.
    bool clickable = true;
    glm::vec2 pressPos{0.0f};
    glm::vec2 lastPos{0.0f};
    Ref<Component> downTarget, upTarget, clickTarget, moveTarget, dragTarget;
};

// Few pointers are ever down at once; a fixed table keeps event routing free of allocation.
std::array<PointerState, 16> g_pointers;
// Set while one pointer is acting as ImGui's mouse; further presses on windows are not queued.
bool g_hasImGuiPointer = false;

// Looks for the id's own slot first, so a pointer in progress keeps its press. Only then is a free
// slot, or one whose pointer is up, cleared and reused.
PointerState& StateFor(int id) {
    for (auto& s : g_pointers)
        if (s.used && s.id == id) return s;
    for (auto& s : g_pointers)
        if (!s.used || !s.down) {
            s = PointerState{};
            s.used = true;
            s.id = id;
            return s;
        }
    // More than 16 pointers at once: the oldest slot is reused.
    g_pointers[0] = PointerState{};
    g_pointers[0].used = true;
    g_pointers[0].id = id;
    return g_pointers[0];
}

// The nearest enabled component implementing I on `from` or its ancestors, up to its canvas.
template <class I>
Component* FindHandler(Object* from) {
    // An object's components are checked before the canvas test, so handlers on the canvas object
    // itself still count.
    for (Object* o = from; o; o = o->Parent()) {
        for (const auto& c : o->Components())
            if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) return c.get();
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

template <class I, class F>
void Send(const Ref<Component>& target, const char* what, F&& f) {
    // Looked up again at each send, since an earlier handler may have destroyed or disabled the
    // target.
    Component* c = target.Get();
    if (!c || !c->IsActiveAndEnabled()) return;
    try {
        f(*dynamic_cast<I*>(c));
    } catch (const std::exception& e) {
        // Logged and not passed on, so the caller still finishes its sequence and updates the
        // slot.
        LogError(std::string("UI ") + what + " handler failed: " + e.what());
    }
}

UiPointerData DataFor(const PointerState& s, glm::vec2 pos) {
    UiPointerData d;
    d.pointerId = s.id;
    d.position = pos;
    d.pressPosition = s.down ? s.pressPos : pos;
    // Needs lastPos from the previous event, so callers update it only after sending. From (10,
    // 20) to (13, 18) the delta is (3, -2).
    d.delta = pos - s.lastPos;
    d.pressed = s.down;
    d.dragging = s.dragging;
    return d;
}

const UiNode* HitNow(glm::vec2 p) {
    if (!World::CurrentOrNull()) return nullptr; // no World, no canvases
    UiTree& tree = UiTree::Shared();
    tree.Build();
    return tree.HitTest(p);
}

bool PointerDown(PointerState& s, glm::vec2 pos) {
    if (s.down) {
        // A second down without an up: the first press ends here, without a click.
        s.clickable = false;
        s.dragging = false;
        if (s.ui)
            Send<IPointerUpHandler>(s.upTarget, "pointer-up",
                                    [&](auto& h) { h.OnPointerUp(DataFor(s, pos)); });
    }
    const int id = s.id;
    s = PointerState{};
    s.used = true;
    s.id = id;
    s.down = true;
    s.pressPos = s.lastPos = pos;

    UiSystem* ui = UiSystem::Current();
    if (ui && ui->IsOverWindow(pos)) {
        s.imgui = true;
        if (!g_hasImGuiPointer) {
            g_hasImGuiPointer = true;
            ui->QueuePointer(pos, true);
        } else {
            s.imgui = false; // ImGui has one mouse; a second finger on a window is only swallowed
        }
        return true;
    }
    const UiNode* hit = HitNow(pos);
    // The slot stays down without `ui`, which leaves this pointer to the caller until its release,
    // even if it crosses an element.
    if (!hit) return false;
    s.ui = true;
    s.interactable = hit->interactable;
    // A disabled element still takes the press, so it does not fall through to what lies behind,
    // but no handler hears of it.
    if (!s.interactable) return true;
    Object* o = hit->object;
    // All targets are found before the down handler runs, so its changes cannot redirect this
    // press. Each search is separate: on a button inside a scroll view, the click can go to the
    // button and the drag to the scroll view.
    s.downTarget = FindHandler<IPointerDownHandler>(o);
    s.upTarget = FindHandler<IPointerUpHandler>(o);
    s.clickTarget = FindHandler<IPointerClickHandler>(o);
    s.moveTarget = FindHandler<IPointerMoveHandler>(o);
    s.dragTarget = FindHandler<IDragHandler>(o);
    Send<IPointerDownHandler>(s.downTarget, "pointer-down",
                              [&](auto& h) { h.OnPointerDown(DataFor(s, pos)); });
    return true;
}

bool PointerMove(PointerState& s, glm::vec2 pos) {
    UiSystem* ui = UiSystem::Current();
    if (s.down) {
        if (s.imgui) {
            if (ui) ui->QueuePointer(pos, true);
            s.lastPos = pos;
            return true;
        }
        if (!s.ui) {
            s.lastPos = pos;
            return false;
        }
        if (s.interactable) {
            // Measured from the press, so slow moves add up. With a threshold of 10, going from
            // (100, 100) to (106, 108) is exactly 10 and begins the drag.
            if (!s.dragging && s.dragTarget.IsAlive() && glm::length(pos - s.pressPos) >= g_dragThreshold) {
                s.dragging = true;
                Send<IDragHandler>(s.dragTarget, "begin-drag",
                                   [&](auto& h) { h.OnBeginDrag(DataFor(s, pos)); });
                // A drag handled elsewhere (a scroll view around a button) takes the press over.
                Component* drag = s.dragTarget.Get();
                // With no down handler, the click handler stands for the pressed object. When it
                // is also the drag object, as with a slider, the press carries on.
                Component* press = s.downTarget.Get() ? s.downTarget.Get() : s.clickTarget.Get();
                if (drag && press && &drag->GetObject() != &press->GetObject()) {
                    Send<IPointerUpHandler>(s.upTarget, "pointer-up",
                                            [&](auto& h) { h.OnPointerUp(DataFor(s, pos)); });
                    // The up has just been sent, so the release must not send it again.
                    s.upTarget.Reset();
                    s.clickTarget.Reset();
                    if (Component* m = s.moveTarget.Get(); m && &m->GetObject() != &drag->GetObject())
                        s.moveTarget.Reset();
                    s.clickable = false;
                }
            }
            // The move that crosses the threshold sends begin-drag, pointer-move and drag, in that
            // order.
            Send<IPointerMoveHandler>(s.moveTarget, "pointer-move",
                                      [&](auto& h) { h.OnPointerMove(DataFor(s, pos)); });
            if (s.dragging)
                Send<IDragHandler>(s.dragTarget, "drag", [&](auto& h) { h.OnDrag(DataFor(s, pos)); });
        }
        s.lastPos = pos;
        return true;
    }
    // Hovering (a mouse).
    if (ui) {
        ui->QueuePointer(pos, false);
        if (ui->IsOverWindow(pos)) {
            s.lastPos = pos;
            return true;
        }
    }
    const UiNode* hit = HitNow(pos);
    // A disabled element gets no hover events, but the move still counts as taken by the UI.
    if (hit && hit->interactable) {
        Ref<Component> target = FindHandler<IPointerMoveHandler>(hit->object);
        Send<IPointerMoveHandler>(target, "pointer-move", [&](auto& h) { h.OnPointerMove(DataFor(s, pos)); });
    }
    s.lastPos = pos;
    return hit != nullptr;
}

bool PointerUp(PointerState& s, glm::vec2 pos) {
    if (!s.down) return false;
    bool consumed = false;
    if (s.imgui) {
        if (UiSystem* ui = UiSystem::Current()) {
            ui->QueuePointer(pos, false);
            // A lifted finger leaves nothing hovering, while the mouse, with id -1, stays where it
            // is.
            if (s.id >= 0) ui->QueuePointerLeave();
        }
        g_hasImGuiPointer = false;
        consumed = true;
    } else if (s.ui) {
        consumed = true;
        if (s.interactable) {
            // Where the release lands decides the click; find it before any handler runs.
            const UiNode* hit = HitNow(pos);
            Component* under =
                hit && hit->interactable ? FindHandler<IPointerClickHandler>(hit->object) : nullptr;
            // IsAlive keeps two nulls from matching when neither end has a click handler. A drag
            // on the pressed object itself does not prevent the click.
            const bool click = s.clickable && s.clickTarget.IsAlive() && under == s.clickTarget.Get();
            // Made once, so the up, end-drag and click handlers all get the same data.
            const UiPointerData data = DataFor(s, pos);
            Send<IPointerUpHandler>(s.upTarget, "pointer-up", [&](auto& h) { h.OnPointerUp(data); });
            if (s.dragging) Send<IDragHandler>(s.dragTarget, "end-drag", [&](auto& h) { h.OnEndDrag(data); });
            if (click)
                Send<IPointerClickHandler>(s.clickTarget, "click", [&](auto& h) { h.OnPointerClick(data); });
        }
    }
    // Drops the press and its targets but keeps the id and position for later hovering.
    const int id = s.id;
    s = PointerState{};
    s.used = true;
    s.id = id;
    s.lastPos = pos;
    return consumed;
}

} // namespace

bool UiEventSystem::HandlePointer(const UiPointerEvent& e) {
    PointerState& s = StateFor(e.pointerId);
    switch (e.type) {
    case UiPointerType::Down:
        return PointerDown(s, e.position);
    case UiPointerType::Move:
        return PointerMove(s, e.position);
    case UiPointerType::Up:
        return PointerUp(s, e.position);
    }
    return false;
}

bool UiEventSystem::IsPointerOverUi(glm::vec2 p) {
    if (UiSystem* ui = UiSystem::Current(); ui && ui->IsOverWindow(p)) return true;
    return HitNow(p) != nullptr;
}

Object* UiEventSystem::RaycastTop(glm::vec2 p) {
    const UiNode* hit = HitNow(p);
    return hit ? hit->object : nullptr;
}

void UiEventSystem::SetDragThreshold(float pixels) {
    // Zero or less makes the first move after a press begin a drag.
    g_dragThreshold = pixels > 0.0f ? pixels : 0.0f;
}
float UiEventSystem::DragThreshold() {
    return g_dragThreshold;
}

// Sends no up or end-drag to the handlers it forgets, and leaves the drag threshold as set.
void UiEventSystem::Reset() {
    g_pointers = {};
    g_hasImGuiPointer = false;
}

} // namespace engine
