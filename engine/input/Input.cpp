/*
 * Turns injected pointer and key events into per-frame input state and listener calls. Injection
 * only queues; Update, hooked at the start of EarlyUpdate, drains the queue in order, sets the key
 * bits, sends pointer events to listeners and then steps the two axes. The queries read what the
 * last Update left behind. All of it lives in one process-wide InputState, while the hook that
 * drives it belongs to a World and is made on the first injection or listener registration.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <bitset>
#include <cmath>

#include "engine/core/ScopedHook.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// Slot 0 means "no usable key", so usable key codes run from 1 to 511.
constexpr size_t kKeySlots = 512;

struct QueuedEvent {
    enum Kind : uint8_t { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, ReleaseAll } kind;
    int pointerId = 0;
    glm::vec2 position{0.0f};
    KeyCode key = KeyCode::None;
};

struct ListenerEntry {
    IPointerListener* listener; // null once removed (compacted after the dispatch)
    int priority;
};

struct PointerState {
    int id = 0;
    bool down = false;
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};
    // Listener that took the press; it alone gets this pointer's events until the release or its
    // removal.
    IPointerListener* captured = nullptr;
};

struct Axis {
    KeyCode positive[2];
    KeyCode negative[2];
    // Smoothed value that creeps towards raw, which is -1, 0 or 1.
    float value = 0.0f;
    float raw = 0.0f;
};

struct InputState {
    std::vector<QueuedEvent> queue;
    std::vector<QueuedEvent> processing;
    std::vector<ListenerEntry> listeners;
    // Listeners added during a dispatch wait here, so the list being walked does not shift.
    std::vector<ListenerEntry> pendingAdd;
    int dispatchDepth = 0;
    bool listenersDirty = false;
    std::vector<PointerState> pointers;
    glm::vec2 lastPosition{0.0f};
    // held lasts across frames; down and up mark changes made by the latest Update and are cleared
    // by the next one.
    std::bitset<kKeySlots> held, down, up;
    bool pointerDownThisFrame = false;
    AxisSettings settings;
    Axis horizontal{{KeyCode::D, KeyCode::RightArrow}, {KeyCode::A, KeyCode::LeftArrow}};
    Axis vertical{{KeyCode::W, KeyCode::UpArrow}, {KeyCode::S, KeyCode::DownArrow}};
    std::function<void(const InjectedInput&)> observer;
};

// The "Input" entry of one World.
struct InputFrame {
    // Unscaled time keeps the axes moving when game time is slowed or stopped.
    explicit InputFrame(World& world)
        : hook(world, world.AddHook(
                          Phase::EarlyUpdate, "Input", [] { Input::Update(Time::Get().UnscaledDeltaTime()); },
                          HookPlace::Start)) {}
    ScopedHook hook;
};

InputState& S() {
    static InputState s;
    return s;
}

size_t Slot(KeyCode key) {
    const int k = int(key);
    return k > 0 && size_t(k) < kKeySlots ? size_t(k) : 0;
}

// Without a World the event or listener is still stored; a later call made while a World exists
// attaches the hook.
void EnsureAttached() {
    if (World* w = World::CurrentOrNull()) Input::Attach(*w);
}

void Enqueue(QueuedEvent e) {
    EnsureAttached();
    InputState& s = S();
    // The observer is told at injection, not when the event is processed. Kinds are converted by
    // number, here and in Inject, so both enums must keep the same order.
    if (s.observer) s.observer({InjectedInput::Kind(e.kind), e.pointerId, e.position, e.key});
    s.queue.push_back(e);
}

float MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on the target prevents overshoot: from 0.98 towards 1 with a step of 0.06
    // the result is 1.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

void StepAxis(Axis& a, const InputState& s, float dt) {
    const bool pos = s.held[Slot(a.positive[0])] || s.held[Slot(a.positive[1])];
    const bool neg = s.held[Slot(a.negative[0])] || s.held[Slot(a.negative[1])];
    // Opposite keys held together cancel to 0, and the axis then falls back at the gravity rate.
    a.raw = float(pos) - float(neg);
    if (a.raw != 0.0f) {
        // With snap on, reversing starts from zero: at 0.5 with raw -1 and a step of 0.06, the
        // value becomes -0.06 instead of 0.44.
        if (s.settings.snap && a.value != 0.0f && (a.value > 0.0f) != (a.raw > 0.0f)) a.value = 0.0f;
        a.value = MoveTowards(a.value, a.raw, s.settings.sensitivity * dt);
    } else {
        a.value = MoveTowards(a.value, 0.0f, s.settings.gravity * dt);
    }
}

const Axis* FindAxis(std::string_view name) {
    if (name == "Horizontal") return &S().horizontal;
    if (name == "Vertical") return &S().vertical;
    return nullptr;
}

PointerState& PointerFor(int id) {
    auto& ps = S().pointers;
    for (auto& p : ps)
        if (p.id == id) return p;
    ps.push_back(PointerState{id});
    return ps.back();
}

bool IsRegistered(const IPointerListener* l) {
    for (const auto& e : S().listeners)
        if (e.listener == l) return true;
    return false;
}

void Dispatch(const PointerEvent& e, PointerState& p) {
    InputState& s = S();
    if (p.captured && !IsRegistered(p.captured)) p.captured = nullptr;
    ++s.dispatchDepth;
    if (p.captured) {
        IPointerListener* owner = p.captured;
        // Cleared before the call, so the capture is over by the time the listener handles the
        // release.
        if (e.phase == PointerPhase::Up) p.captured = nullptr;
        owner->OnPointer(e);
    } else {
        // Index loop: listeners removed meanwhile are nulled, added ones wait in pendingAdd.
        for (size_t i = 0; i < s.listeners.size(); ++i) {
            IPointerListener* l = s.listeners[i].listener;
            if (!l) continue;
            if (l->OnPointer(e)) {
                // The listener may have removed itself inside OnPointer; capturing it then would
                // keep a pointer to something no longer registered.
                if (e.phase == PointerPhase::Down && IsRegistered(l)) p.captured = l;
                break;
            }
        }
    }
    --s.dispatchDepth;
}

// Higher priorities come first and equal ones keep their order of arrival: adding 5 to 10, 5, 0
// gives 10, 5, 5, 0.
void InsertSorted(std::vector<ListenerEntry>& list, ListenerEntry e) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const ListenerEntry& x) { return x.listener && x.priority < e.priority; });
    list.insert(it, e);
}

void SettleListeners() {
    InputState& s = S();
    // Erasing or inserting during a dispatch would shift the indices its loop is using.
    if (s.dispatchDepth > 0) return;
    if (s.listenersDirty) {
        std::erase_if(s.listeners, [](const ListenerEntry& e) { return e.listener == nullptr; });
        s.listenersDirty = false;
    }
    for (const auto& e : s.pendingAdd)
        InsertSorted(s.listeners, e);
    s.pendingAdd.clear();
}

void PointerEventFor(const QueuedEvent& q) {
    InputState& s = S();
    PointerState& p = PointerFor(q.pointerId);
    PointerEvent e;
    e.pointerId = q.pointerId;
    e.position = q.position;
    e.delta = q.position - p.position;
    switch (q.kind) {
    case QueuedEvent::PointerDown:
        if (p.down) {
            // A press of a pointer that is already down: end the first press so listeners stay
            // balanced, then begin the new one.
            QueuedEvent up = q;
            up.kind = QueuedEvent::PointerUp;
            // The nested call finds the same PointerState, so it clears down and the capture, and
            // the new press is offered to all listeners again. The release is reported at the new
            // press's position.
            PointerEventFor(up);
        }
        e.delta = glm::vec2(0.0f);
        p.down = true;
        p.pressPosition = q.position;
        e.phase = PointerPhase::Down;
        e.pressed = true;
        s.pointerDownThisFrame = true;
        break;
    case QueuedEvent::PointerMove:
        // While hovering, the press position follows the pointer; once down it stays put, so a
        // drag can be measured from it.
        if (!p.down) p.pressPosition = q.position;
        e.phase = PointerPhase::Move;
        e.pressed = p.down;
        break;
    case QueuedEvent::PointerUp:
        // Returning here leaves the stored positions untouched and calls no listener.
        if (!p.down) return; // nothing to release
        p.down = false;
        e.phase = PointerPhase::Up;
        e.pressed = false;
        break;
    default:
        return;
    }
    e.pressPosition = p.pressPosition;
    p.position = q.position;
    s.lastPosition = q.position;
    Dispatch(e, p);
    SettleListeners();
}

void ReleaseEverything() {
    InputState& s = S();
    for (size_t k = 1; k < kKeySlots; ++k)
        if (s.held[k]) {
            s.held[k] = false;
            s.up[k] = true;
        }
    for (size_t i = 0; i < s.pointers.size(); ++i)
        if (s.pointers[i].down) {
            // Released where it was last seen, so the event's delta is zero.
            QueuedEvent up{QueuedEvent::PointerUp, s.pointers[i].id, s.pointers[i].position};
            PointerEventFor(up);
        }
}

} // namespace

bool Input::GetKey(KeyCode key) {
    return Slot(key) && S().held[Slot(key)];
}
bool Input::GetKeyDown(KeyCode key) {
    return Slot(key) && S().down[Slot(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return Slot(key) && S().up[Slot(key)];
}

bool Input::AnyKey() {
    return S().held.any() || PressedCount() > 0;
}
bool Input::AnyKeyDown() {
    return S().down.any() || S().pointerDownThisFrame;
}

float Input::GetAxis(std::string_view name) {
    const Axis* a = FindAxis(name);
    if (!a) return 0.0f;
    // The dead zone hides small values only on reading; the stored value keeps growing. With dead
    // 0.1 and steps of 0.06, the first frame reads 0 and the second 0.12.
    return std::fabs(a->value) < S().settings.dead ? 0.0f : a->value;
}

float Input::GetAxisRaw(std::string_view name) {
    const Axis* a = FindAxis(name);
    return a ? a->raw : 0.0f;
}

void Input::SetAxisSettings(const AxisSettings& settings) {
    S().settings = settings;
}

int Input::PressedCount() {
    int n = 0;
    for (const auto& p : S().pointers)
        n += p.down ? 1 : 0;
    return n;
}

bool Input::IsPointerDown(int pointerId) {
    for (const auto& p : S().pointers)
        if (p.id == pointerId) return p.down;
    return false;
}

// Position of the last processed event from any pointer, not of one particular id.
glm::vec2 Input::PointerPosition() {
    return S().lastPosition;
}

void Input::AddPointerListener(IPointerListener& listener, int priority) {
    EnsureAttached();
    // Adding a listener again moves it to the new priority instead of listing it twice, and drops
    // any capture it held.
    RemovePointerListener(listener);
    InputState& s = S();
    if (s.dispatchDepth > 0)
        s.pendingAdd.push_back({&listener, priority});
    else
        InsertSorted(s.listeners, {&listener, priority});
}

void Input::RemovePointerListener(IPointerListener& listener) {
    InputState& s = S();
    std::erase_if(s.pendingAdd, [&](const ListenerEntry& e) { return e.listener == &listener; });
    for (auto& p : s.pointers)
        if (p.captured == &listener) p.captured = nullptr;
    for (auto& e : s.listeners)
        if (e.listener == &listener) {
            // Nulled rather than erased, because a dispatch may be walking the list;
            // SettleListeners compacts it at once when none is running.
            e.listener = nullptr;
            s.listenersDirty = true;
        }
    SettleListeners();
}

void Input::InjectPointerDown(int id, glm::vec2 pos) {
    Enqueue({QueuedEvent::PointerDown, id, pos});
}
void Input::InjectPointerMove(int id, glm::vec2 pos) {
    Enqueue({QueuedEvent::PointerMove, id, pos});
}
void Input::InjectPointerUp(int id, glm::vec2 pos) {
    Enqueue({QueuedEvent::PointerUp, id, pos});
}
void Input::InjectKeyDown(KeyCode key) {
    Enqueue({QueuedEvent::KeyDown, 0, {}, key});
}
void Input::InjectKeyUp(KeyCode key) {
    Enqueue({QueuedEvent::KeyUp, 0, {}, key});
}
void Input::InjectReleaseAll() {
    Enqueue({QueuedEvent::ReleaseAll});
}
void Input::Inject(const InjectedInput& e) {
    Enqueue({QueuedEvent::Kind(e.kind), e.pointerId, e.position, e.key});
}
void Input::SetInjectionObserver(std::function<void(const InjectedInput&)> observer) {
    S().observer = std::move(observer);
}

void Input::Update(float dt) {
    InputState& s = S();
    s.down.reset();
    s.up.reset();
    s.pointerDownThisFrame = false;
    // Events injected by listeners while this runs wait for the next frame.
    s.processing.clear();
    s.processing.swap(s.queue);
    for (const QueuedEvent& q : s.processing) {
        switch (q.kind) {
        case QueuedEvent::KeyDown:
            // A repeated KeyDown for a held key is ignored, so down marks only the first press. A
            // press and release in one batch sets both down and up and leaves held false.
            if (const size_t k = Slot(q.key); k && !s.held[k]) {
                s.held[k] = true;
                s.down[k] = true;
            }
            break;
        case QueuedEvent::KeyUp:
            if (const size_t k = Slot(q.key); k && s.held[k]) {
                s.held[k] = false;
                s.up[k] = true;
            }
            break;
        case QueuedEvent::ReleaseAll:
            ReleaseEverything();
            break;
        default:
            PointerEventFor(q);
            break;
        }
    }
    s.processing.clear();
    // Stepped after the whole batch, so the axes see only the final held keys; a tap that starts
    // and ends within one batch does not move them.
    StepAxis(s.horizontal, s, dt);
    StepAxis(s.vertical, s, dt);
}

// Finds or makes the World's InputFrame, so repeated calls add no second hook. The returned handle
// lets other hooks be placed before or after input.
HookId Input::Attach(World& world) {
    return world.System<InputFrame>().hook.Id();
}

size_t Input::QueuedCount() {
    return S().queue.size();
}

// Drops listeners, queue and observer too, but a World's hook stays attached because InputFrame
// owns it.
void Input::ResetForTests() {
    S() = InputState{};
}

} // namespace engine
