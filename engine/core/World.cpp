/*
 * Runs a game frame by frame and owns what lives in it: scenes, objects with their components,
 * templates, systems and tasks. Step walks the phases in order, and each phase calls its list of
 * hooks; the constructor registers the World's own work (clock, ticks, start steps, tasks,
 * destruction) as such hooks. Changes in activity meet in RefreshActive, which settles flags and
 * then drives Activate and Deactivate, and these fill the tick lists and the start queue.
 * Callbacks may change the very lists being walked, so hooks, ticks, starts and destruction are
 * flagged or queued first and settled later. Destroyed objects stay in memory until FlushDestroyed
 * runs.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"
#include "engine/tasks/Task.h"

namespace engine {

World* World::s_current = nullptr;
// Goes up by one for each World made, so Worlds that follow one another in a process carry
// different serials.
uint64_t World::s_nextSerial = 1;

namespace {
// These index _tickLists, _tickDirty and a component's _tickSlot. kSlotTicks must name its flags
// in the same order, or components would land in another callback's list.
constexpr int kUpdateSlot = 0, kLateSlot = 1, kGuiSlot = 2, kFixedSlot = 3;
constexpr Tick kSlotTicks[4] = {Tick::Update, Tick::LateUpdate, Tick::Gui, Tick::FixedUpdate};
} // namespace

World::World(std::unique_ptr<IClock> clock)
    : _serial(s_nextSerial), _time(std::move(clock)), _tasks(std::make_unique<TaskScheduler>()) {
    // Thrown before s_current is touched. The destructor does not run for an object whose
    // constructor threw, so the existing World stays current and no serial is used up.
    if (s_current) throw std::logic_error("a World already exists");
    s_current = this;
    ++s_nextSerial;

    auto makeScene = [this](std::string name, SceneKind kind) -> Scene* {
        auto s = std::make_unique<Scene>();
        s->_name = std::move(name);
        s->_kind = kind;
        _scenes.push_back(std::move(s));
        return _scenes.back().get();
    };
    _persistent = makeScene("DontDestroyOnLoad", SceneKind::Persistent);
    _templates = makeScene("Templates", SceneKind::Templates);
    _templates->_loaded = false;
    _activeScene = &CreateScene("Untitled", "", -1);

    auto entry = [this](WorldEntry e, Phase phase, const char* name, std::function<void()> fn) {
        _entries[size_t(e)] = AddHook(phase, name, std::move(fn));
    };
    entry(WorldEntry::Time, Phase::TimeUpdate, "Time", [this] { _time.BeginFrame(); });
    entry(WorldEntry::FixedComponents, Phase::FixedUpdate, "FixedComponents",
          [this] { RunTickList(kFixedSlot, [](Component& c) { c.OnFixedUpdate(); }); });
    // Entries of a phase run in list order. Start steps come ahead of component updates, which
    // pass over components not yet started, so a component enabled in the last frame gets OnStart
    // and its first OnUpdate in the same frame.
    entry(WorldEntry::StartSteps, Phase::Update, "StartSteps", [this] { RunStartSteps(); });
    entry(WorldEntry::ComponentUpdate, Phase::Update, "ComponentUpdate",
          [this] { RunTickList(kUpdateSlot, [](Component& c) { c.OnUpdate(); }); });
    entry(WorldEntry::Tasks, Phase::Update, "Tasks", [this] { _tasks->Tick(); });
    entry(WorldEntry::LateUpdate, Phase::PreLateUpdate, "LateUpdate",
          [this] { RunTickList(kLateSlot, [](Component& c) { c.OnLateUpdate(); }); });
    entry(WorldEntry::Gui, Phase::PostLateUpdate, "Gui",
          [this] { RunTickList(kGuiSlot, [](Component& c) { c.OnGui(); }); });
    entry(WorldEntry::Destroy, Phase::EndOfFrame, "Destroy", [this] { FlushDestroyed(); });
}

World::~World() {
    _tearingDown = true;
    // Tasks first: their frames may hold Refs and locals, never raw access to freed objects.
    _tasks->Clear();
    // Newest first in each scene: what was made later may lean on what was made before it (a view
    // on a service, a global HUD on the balance service), so it goes first.
    auto destroyRoots = [this](Scene& scene) {
        // The list is taken before anything is queued and holds objects, while the scene's own
        // root list holds transforms.
        const std::vector<Object*> roots = scene.RootObjects();
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) Destroy(**it);
    };
    // The active scene comes up again in the loop over regular scenes below; Destroy ignores
    // objects already pending, so its roots keep their early place in the queue.
    for (Scene* scene : std::vector<Scene*>{_activeScene, _persistent}) destroyRoots(*scene);
    for (auto& s : _scenes)
        if (s->_kind == SceneKind::Regular) destroyRoots(*s);
    FlushDestroyed();
    // The OnDestroy calls made by the flush may have started tasks, so the scheduler is emptied a
    // second time.
    _tasks->Clear();
    // Commits (preferences) get a last chance after every OnDestroy has run.
    auto& commits = _phases[size_t(Phase::EndOfFrame)];
    // Indexed and measured anew on each pass, because outside a frame AddHook inserts straight
    // into this list and a hook may add another. The World's own Destroy entry is left out, as the
    // flush above has done its work.
    for (size_t i = 0; i < commits.size(); ++i)
        if (HookEntry* e = commits[i].get(); !e->removed && HookId{e->id} != Entry(WorldEntry::Destroy)) {
            try {
                e->fn();
            } catch (const std::exception& ex) {
                LogError(std::string("end-of-frame hook '") + e->name + "' failed at exit: " + ex.what());
            }
        }
    // Templates never went live: free them without callbacks.
    for (Object* o : _templates->RootObjects()) FreeObject(*o);
    // FreeObject detaches a template root's children instead of freeing them, so those children go
    // here with whatever else is left.
    _objects.clear();
    // Systems outlive the objects so that an OnDestroy can still use them, and s_current is
    // cleared last so that Current() works for a system while it goes.
    TearDownSystems();
    s_current = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Systems

size_t detail::NewSystemSlot() {
    // Slots are handed out per process, 0, 1, 2 and so on, and index each World's _systems table.
    // The counter is atomic, so two threads cannot get the same slot.
    static std::atomic<size_t> next{0};
    return next++;
}

// Opens the making of a system; FinishSystem or AbandonSystem must close it. The `making` mark
// turns a system that needs itself, directly or through others, into an exception instead of
// endless recursion.
void World::BeginSystem(size_t slot) {
    if (_systemsClosed)
        throw std::logic_error("no system can be made while the World's systems are torn down");
    if (slot >= _systems.size()) _systems.resize(slot + 1);
    SystemEntry& e = _systems[slot];
    if (e.making) throw std::logic_error("a system asked for itself while it was being made");
    if (e.system) throw std::logic_error("the World has this system already");
    e.making = true;
}

void World::AbandonSystem(size_t slot) {
    // Lifts the mark after a failed attempt, so that a later request may try again rather than be
    // taken for a cycle.
    _systems[slot].making = false;
}

void World::FinishSystem(size_t slot, void* system, void (*destroy)(void*)) {
    // Looked up again by slot, because systems made in the meantime may have resized the table and
    // moved its entries.
    SystemEntry& e = _systems[slot];
    e = {system, destroy, false};
    // The order is that of finishing, not of starting. If making A asks for B, B finishes first
    // and the list reads B, A; teardown walks it backwards, so A goes while B still exists.
    _systemOrder.push_back(slot);
}

void World::TearDownSystems() {
    // Closed before the first system goes: BeginSystem now throws, so neither the table nor the
    // order list can grow under this loop.
    _systemsClosed = true;
    for (auto it = _systemOrder.rbegin(); it != _systemOrder.rend(); ++it) {
        SystemEntry& e = _systems[*it];
        // Out of the table first: what it does while going cannot find it any more.
        void* system = std::exchange(e.system, nullptr);
        e.destroy(system);
    }
    _systemOrder.clear();
}

World& World::Current() {
    if (!s_current) throw std::logic_error("no World exists");
    return *s_current;
}
World* World::CurrentOrNull() { return s_current; }

// ---------------------------------------------------------------------------------------------
// Frame

void World::Step() {
    // A nested frame would run hooks and tick lists that are already being walked, and would clear
    // _inFrame while the outer frame still relies on it.
    if (_inFrame) throw std::logic_error("World::Step called from inside a frame");
    _inFrame = true;
    for (size_t p = 0; p < size_t(Phase::Count); ++p) {
        _runningPhase = Phase(p);
        if (Phase(p) == Phase::FixedUpdate) {
            _fixedAccumulator += _time._deltaTime;
            const float step = _time._fixedDeltaTime;
            // Whole steps are taken off and the rest is carried over. With a step of 0.02 and a
            // frame of 0.05 the phase runs twice and about 0.01 stays for the next frame; a frame
            // of 0.005 on an empty accumulator runs none. The small tolerance keeps rounding from
            // putting off a step that is due.
            while (_fixedAccumulator >= step - 1e-7) {
                _fixedAccumulator -= step;
                _time._inFixedStep = true;
                RunPhase(Phase::FixedUpdate);
                _time._inFixedStep = false;
            }
        } else {
            RunPhase(Phase(p));
        }
    }
    // Count stands for no running phase, so AddHook and RemoveHook again change the lists at once.
    _runningPhase = Phase::Count;
    _inFrame = false;
}

// Runs the phase's entries, then applies the changes they asked for: removed entries are swept out
// first, then pending ones take their places. In FixedUpdate this happens after each step, so a
// hook added in one step can already run in a later step of the same frame.
void World::RunPhase(Phase phase) {
    auto& entries = _phases[size_t(phase)];
    RunEntries(entries);
    if (_phaseDirty[size_t(phase)]) {
        std::erase_if(entries, [](const auto& e) { return e->removed; });
        _phaseDirty[size_t(phase)] = false;
    }
    auto& pending = _pendingHooks[size_t(phase)];
    while (!pending.empty()) {
        std::vector<PendingHook> adding;
        // Swapped out because the hooks run below may push further ones onto `pending`; the outer
        // loop then takes those up until none are left.
        adding.swap(pending);
        std::vector<uint32_t> added;
        for (auto& p : adding)
            if (p.entry.fn) {
                added.push_back(p.entry.id);
                InsertHook(phase, std::move(p.entry), p.place, p.relativeTo);
            }
        // A commit asked for during the end of frame (a save from an OnDestroy) still commits
        // in this frame; other phases take new hooks from the next frame on.
        if (phase != Phase::EndOfFrame) break;
        for (uint32_t id : added)
            for (size_t i = 0; i < entries.size(); ++i)
                if (HookEntry& e = *entries[i]; e.id == id && !e.removed) {
                    try {
                        e.fn();
                    } catch (const std::exception& ex) {
                        LogError("frame entry '" + e.name + "' failed: " + ex.what());
                    }
                    break;
                }
    }
}

void World::RunEntries(std::vector<std::unique_ptr<HookEntry>>& entries) {
    // RemoveHook only flags entries of the running phase and AddHook sets new ones aside, so the
    // list keeps its shape and `e` stays valid, even for an entry that removes itself.
    const size_t n = entries.size();
    for (size_t i = 0; i < n && i < entries.size(); ++i) {
        HookEntry& e = *entries[i];
        if (e.removed) continue;
        // Read once per entry, so that one that sets or clears the timer is not measured with a
        // start from one state and an end from another. Without a timer the clock is not read at
        // all.
        IEntryTimer* timer = _entryTimer;
        const auto start = timer ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        try {
            e.fn();
        } catch (const std::exception& ex) {
            LogError("frame entry '" + e.name + "' failed: " + ex.what());
        }
        if (timer)
            timer->EntryTimed(
                _runningPhase, e.name,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// True for a live entry of the phase and also for one still pending there, so a hook can be placed
// beside another that was added moments before in the same phase. Pending hooks are inserted in
// the order asked for, which puts the anchor in first.
bool World::IsEntryOf(Phase phase, HookId id) const {
    for (const auto& e : _phases[size_t(phase)])
        if (e->id == id.value) return !e->removed;
    for (const auto& p : _pendingHooks[size_t(phase)])
        if (p.entry.id == id.value) return bool(p.entry.fn);
    return false;
}

HookId World::AddHook(Phase phase, std::string name, std::function<void()> fn, HookPlace place,
                      HookId relativeTo) {
    // Checked before an id is taken or anything is stored, so a refused hook leaves no trace.
    if ((place == HookPlace::Before || place == HookPlace::After) &&
        (!relativeTo || !IsEntryOf(phase, relativeTo)))
        throw std::invalid_argument("no live entry " + std::to_string(relativeTo.value) +
                                    " in its phase to place '" + name + "' beside");
    HookEntry entry{_nextHookId++, std::move(name), std::move(fn)};
    const uint32_t id = entry.id;
    if (_inFrame && _runningPhase == phase) {
        // Keep the running iteration stable: it takes its place, and part, from the next frame.
        _pendingHooks[size_t(phase)].push_back({std::move(entry), place, relativeTo});
    } else {
        InsertHook(phase, std::move(entry), place, relativeTo);
    }
    return HookId{id};
}

void World::InsertHook(Phase phase, HookEntry entry, HookPlace place, HookId relativeTo) {
    auto& entries = _phases[size_t(phase)];
    size_t at = entries.size();
    if (place == HookPlace::Start) {
        at = 0;
    } else if (place == HookPlace::Before || place == HookPlace::After) {
        // An entry removed since the hook was asked for leaves it at the end.
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const auto& e) { return !e->removed && e->id == relativeTo.value; });
        // In a list A, B, C, a hook placed After A goes to index 1 and gives A, X, B, C; Before A
        // gives index 0. Any place other than Start, Before or After appends.
        if (it != entries.end()) at = size_t(it - entries.begin()) + (place == HookPlace::After ? 1 : 0);
    }
    entries.insert(entries.begin() + std::ptrdiff_t(at), std::make_unique<HookEntry>(std::move(entry)));
}

void World::RemoveHook(HookId id) {
    if (!id) return;
    // A hook not yet inserted is found here and only loses its function; RunPhase discards it when
    // it takes up the batch.
    for (auto& pending : _pendingHooks)
        for (auto& p : pending)
            if (p.entry.id == id.value) {
                p.entry.fn = nullptr;
                return;
            }
    for (size_t p = 0; p < size_t(Phase::Count); ++p)
        for (auto& e : _phases[p])
            if (e->id == id.value && !e->removed) {
                e->removed = true;
                _phaseDirty[p] = true;
                // While its phase runs, the entry is just flagged, since erasing would shift the
                // list under RunEntries and could free the function being executed. RunPhase
                // sweeps it out later. At other times it is erased at once. An unknown id changes
                // nothing.
                if (!_inFrame || _runningPhase != Phase(p)) {
                    std::erase_if(_phases[p], [](const auto& x) { return x->removed; });
                    _phaseDirty[p] = false;
                }
                return;
            }
}

std::vector<std::string> World::HookNames(Phase phase) const {
    std::vector<std::string> names;
    for (const auto& e : _phases[size_t(phase)])
        if (!e->removed) names.push_back(e->name);
    return names;
}

// Runs one lifecycle callback and logs a std::exception instead of passing it on, so one failing
// component does not keep the others from theirs. The flags set before the call stay set, so a
// failed OnCreate or OnStart is not tried again.
void World::CallSafely(Component& c, void (*call)(Component&), const char* what) {
    try {
        call(c);
    } catch (const std::exception& ex) {
        LogError(std::string(what) + " of " + c.TypeName() + " on '" + c.GetObject().Name() + "' failed: " + ex.what());
    }
}

void World::RunStartSteps() {
    if (_startQueue.empty()) return;
    // Starts queued by these OnStart calls wait for the next frame. The two lists trade places
    // and keep their room, so a pooled object coming back into use allocates nothing here.
    std::vector<Ref<Component>>& queue = _startBatch;
    queue.swap(_startQueue);
    // Empties the batch on the way out, also when something other than a std::exception escapes.
    // It must be empty before the next swap, or old entries would come back as new starts.
    struct Done {
        std::vector<Ref<Component>>& q;
        ~Done() { q.clear(); }
    } done{queue};
    for (const auto& ref : queue) {
        Component* c = ref.Get();
        // The queue holds Refs because a component can be destroyed between its OnEnable and this
        // step.
        if (!c) continue;
        c->_startQueued = false;
        if (c->_started || !c->_enabledCalled) continue; // re-queued by its next OnEnable
        c->_started = true;
        CallSafely(*c, [](Component& x) { x.OnStart(); }, "OnStart");
    }
}

void World::RunTickList(int slot, void (*call)(Component&)) {
    auto& list = _tickLists[slot];
    // The count is fixed up front, so components registered during the pass wait for the next one.
    // One that is disabled and enabled again meanwhile loses its slot and joins the end, so it is
    // not ticked twice. Access is by index, as growth may move the list's storage.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || !c->_started) continue;
        try {
            call(*c);
        } catch (const std::exception& ex) {
            LogError(c->TypeName() + " on '" + c->GetObject().Name() + "' failed in its tick: " + ex.what());
        }
    }
    CompactTickList(slot);
}

// Closes the gaps left by UnregisterTicks and keeps the order. From A, null, B it makes A, B, and
// B's stored slot goes from 2 to 1; without that update a later unregister would clear the wrong
// entry.
void World::CompactTickList(int slot) {
    if (!_tickDirty[slot]) return;
    auto& list = _tickLists[slot];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r)
        if (list[r]) {
            list[r]->_tickSlot[slot] = int32_t(w);
            list[w++] = list[r];
        }
    list.resize(w);
    _tickDirty[slot] = false;
}

void World::RegisterTicks(Component& c) {
    // A slot of -1 means the component is not in that list, so registering twice adds no second
    // entry.
    for (int s = 0; s < 4; ++s)
        if (Has(c._ticks, kSlotTicks[s]) && c._tickSlot[s] < 0) {
            c._tickSlot[s] = int32_t(_tickLists[s].size());
            _tickLists[s].push_back(&c);
        }
}

void World::UnregisterTicks(Component& c) {
    for (int s = 0; s < 4; ++s)
        if (c._tickSlot[s] >= 0) {
            // Nulled rather than erased: positions stay put for a pass in progress and for the
            // slots the other components have stored.
            _tickLists[s][size_t(c._tickSlot[s])] = nullptr;
            c._tickSlot[s] = -1;
            _tickDirty[s] = true;
        }
    // Outside a frame nothing iterates the lists, so compact now.
    if (!_inFrame)
        for (int s = 0; s < 4; ++s) CompactTickList(s);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void World::Activate(Component& c) {
    Object& o = *c._object;
    if (!o._live || c._pendingDestroy) return;
    if (!c._created) {
        c._created = true;
        CallSafely(c, [](Component& x) { x.OnCreate(); }, "OnCreate");
    }
    // Everything is tested again because OnCreate may have disabled or destroyed the component,
    // switched its object off, or already enabled it through a nested call.
    if (c._enabled && !c._enabledCalled && o._live && !c._pendingDestroy) {
        c._enabledCalled = true;
        RegisterTicks(c);
        // _started survives disabling, so enabling again brings OnEnable but no second OnStart.
        if (!c._started && !c._startQueued) {
            c._startQueued = true;
            _startQueue.emplace_back(&c);
        }
        CallSafely(c, [](Component& x) { x.OnEnable(); }, "OnEnable");
    }
}

// The counterpart of OnEnable: it does nothing unless OnEnable was called, so the two stay paired
// however often this is reached. A start still queued is left there, and RunStartSteps passes over
// it.
void World::Deactivate(Component& c) {
    if (!c._enabledCalled) return;
    c._enabledCalled = false;
    UnregisterTicks(c);
    CallSafely(c, [](Component& x) { x.OnDisable(); }, "OnDisable");
}

// Lists parents before their children. RefreshActive needs that order to pass activity down, and
// the destroying and freeing loops walk it backwards to take children first.
void World::CollectSubtree(Object& root, std::vector<Object*>& out) {
    out.push_back(&root);
    for (Transform* child : root._transform.Children()) CollectSubtree(child->GetObject(), out);
}

void World::RefreshActive(Object& root) {
    // Lists kept per nesting level (a callback may activate other objects), so that pooled
    // objects going in and out of use allocate nothing once warm.
    if (_activeScratch.size() <= _activeDepth) _activeScratch.push_back(std::make_unique<ActiveScratch>());
    ActiveScratch& scratch = *_activeScratch[_activeDepth];
    struct Nest {
        size_t& depth;
        explicit Nest(size_t& d) : depth(d) { ++depth; }
        ~Nest() { --depth; }
    } nest(_activeDepth);
    std::vector<Object*>& subtree = scratch.subtree;
    std::vector<Object*>& changed = scratch.changed;
    subtree.clear();
    changed.clear();
    CollectSubtree(root, subtree);
    // First settle every flag, then run callbacks, so a callback sees a consistent tree.
    for (Object* o : subtree) {
        const Object* p = o->Parent();
        // The parent's flag is already settled here because parents come first; for `root` itself
        // the parent's present value counts.
        o->_activeInHierarchy = o->_activeSelf && (!p || p->_activeInHierarchy);
        const bool live = o->_activeInHierarchy && o->_scene && o->_scene->_kind != SceneKind::Templates &&
                          !o->_pendingDestroy;
        // Objects whose state flips are the ones collected, so a refresh that changes nothing
        // calls nothing.
        if (live != o->_live) {
            o->_live = live;
            changed.push_back(o);
        }
    }
    for (Object* o : changed) {
        // Callbacks may add components, hence the index and the fresh size. _live is read for each
        // component, since a nested refresh may have flipped it halfway; Activate and Deactivate
        // then skip what is already done.
        for (size_t i = 0; i < o->_components.size(); ++i) {
            Component& c = *o->_components[i];
            if (o->_live) Activate(c);
            else Deactivate(c);
        }
    }
}

void World::ComponentEnabledChanged(Component& c) {
    // On an object that is not live the changed flag is enough, as RefreshActive reads it through
    // Activate once the object goes live.
    if (!c._object->_live) return;
    if (c._enabled) Activate(c);
    else Deactivate(c);
}

void World::ComponentAdded(Component& c) {
    if (c._object->_live) Activate(c);
}

// ---------------------------------------------------------------------------------------------
// Objects

Object& World::NewObject(std::string name, Scene& scene) {
    auto obj = std::unique_ptr<Object>(new Object(*this, std::move(name)));
    Object& o = *obj;
    o._slot = _objects.size();
    o._scene = &scene;
    _objects.push_back(std::move(obj));
    return o;
}

void World::PlaceRoot(Object& object, Scene& scene) {
    scene._roots.push_back(&object._transform);
}

Object& World::CreateObject(std::string name, Object* parent) {
    // Under a template the activity flag is taken from the parent and RefreshActive is left out,
    // since objects in the templates scene do not go live.
    if (parent && parent->IsTemplate()) {
        Object& o = NewObject(std::move(name), *parent->_scene);
        o._transform._parent = &parent->_transform;
        parent->_transform._children.push_back(&o._transform);
        o._activeInHierarchy = parent->_activeInHierarchy;
        return o;
    }
    Scene& scene = parent ? *parent->_scene : *_activeScene;
    Object& o = NewObject(std::move(name), scene);
    if (parent) {
        o._transform._parent = &parent->_transform;
        parent->_transform._children.push_back(&o._transform);
    } else {
        PlaceRoot(o, scene);
    }
    RefreshActive(o);
    return o;
}

Object& World::CreateTemplate(std::string name) {
    Object& o = NewObject(std::move(name), *_templates);
    PlaceRoot(o, *_templates);
    return o;
}

// Copies an object, its components and its children, and notes each original and its copy in
// `map`. No lifecycle callback runs here. References are not redirected yet, because a field may
// point at an object that is copied later in the walk.
Object& World::CloneTree(const Object& src, Object* parent, Scene& scene, CloneMap& map,
                         std::vector<Component*>& created) {
    Object& o = NewObject(src._name, scene);
    o._layer = src._layer;
    o._activeSelf = src._activeSelf;
    o._activeInHierarchy = false;
    o._transform._localPosition = src._transform._localPosition;
    o._transform._localRotation = src._transform._localRotation;
    o._transform._localScale = src._transform._localScale;
    if (parent) {
        o._transform._parent = &parent->_transform;
        parent->_transform._children.push_back(&o._transform);
    }
    map.Add(src.GetHandle(), o.GetHandle());
    for (const auto& c : src._components) {
        if (c->_pendingDestroy) continue;
        if (!c->_cloner) throw std::logic_error("component without a copy function: " + c->TypeName());
        std::unique_ptr<Component> copy = c->_cloner(*c);
        copy->_object = &o;
        copy->_cloner = c->_cloner;
        map.Add(c->GetHandle(), copy->GetHandle());
        created.push_back(copy.get());
        o._components.push_back(std::move(copy));
    }
    for (const Transform* child : src._transform.Children()) CloneTree(child->GetObject(), &o, scene, map, created);
    return o;
}

Object& World::Instantiate(const Object& original, Object* parent) {
    return InstantiateImpl(original, parent, nullptr, nullptr);
}

Object& World::Instantiate(const Object& original, const glm::vec3& position, const glm::quat& rotation,
                           Object* parent) {
    return InstantiateImpl(original, parent, &position, &rotation);
}

Object& World::InstantiateImpl(const Object& original, Object* parent, const glm::vec3* position,
                               const glm::quat* rotation) {
    Scene& scene = parent ? *parent->_scene : *_activeScene;
    CloneMap map;
    std::vector<Component*> created;
    Object* root = nullptr;
    try {
        // Built without a parent and attached afterwards. If `parent` were `original` itself,
        // linking the copy first would make the walk over the children meet its own copy.
        root = &CloneTree(original, nullptr, scene, map, created);
        for (Component* c : created) {
            RemapFields(*c, map); // described reference fields point into the copy
            c->OnCloned(map);
        }
    } catch (...) {
        // When redirecting references or OnCloned throws, the finished copy is freed, children
        // first, before any creation callback has run.
        if (root) {
            std::vector<Object*> subtree;
            CollectSubtree(*root, subtree);
            for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) FreeObject(**it);
        }
        throw;
    }
    Transform& t = root->_transform;
    if (parent) {
        t._parent = &parent->_transform;
        parent->_transform._children.push_back(&t);
    } else {
        PlaceRoot(*root, scene);
    }
    // The pose is final before any creation step runs.
    if (position) t._localPosition = parent ? parent->_transform.InverseTransformPoint(*position) : *position;
    if (rotation) t._localRotation = parent ? glm::inverse(parent->_transform.Rotation()) * *rotation : *rotation;
    t._dirty = false;
    // The local values were written directly rather than through the setters, so the cached world
    // matrix has to be marked stale here.
    t.MarkDirty();
    // A copy made inside the templates scene gets its activity flags settled, parents first, but
    // no callbacks.
    if (scene._kind == SceneKind::Templates) {
        std::vector<Object*> subtree;
        CollectSubtree(*root, subtree);
        for (Object* o : subtree)
            o->_activeInHierarchy = o->_activeSelf && (!o->Parent() || o->Parent()->_activeInHierarchy);
        return *root;
    }
    RefreshActive(*root);
    return *root;
}

// Frees at once instead of queueing, without OnDisable or OnDestroy, as the components of a
// template have had no OnCreate.
void World::DiscardTemplate(Object& root) {
    if (!root.IsTemplate()) throw std::invalid_argument("only templates can be discarded: " + root.Name());
    std::vector<Object*> subtree;
    CollectSubtree(root, subtree);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) FreeObject(**it);
}

void World::MoveTemplateToScene(Object& root, Scene& scene) {
    if (!root.IsTemplate() || root.Parent()) throw std::invalid_argument("expected a root template: " + root.Name());
    if (scene._kind == SceneKind::Templates) throw std::invalid_argument("the target must be a scene");
    std::erase(_templates->_roots, &root._transform);
    // The whole subtree must have its new scene before RefreshActive, which looks at the scene's
    // kind. That refresh is what makes the object live and runs OnCreate and OnEnable, on the
    // template itself and not on a copy.
    SetSceneRecursive(root, &scene);
    scene._roots.push_back(&root._transform);
    RefreshActive(root);
}

void World::SetSceneRecursive(Object& object, Scene* scene) {
    object._scene = scene;
    for (Transform* c : object._transform._children) SetSceneRecursive(c->GetObject(), scene);
}

void World::Reparent(Object& object, Object* newParent) {
    Transform& t = object._transform;
    // Tested before anything is unlinked, so a refused move leaves the hierarchy as it was.
    if (newParent && newParent->IsTemplate() != object.IsTemplate())
        throw std::invalid_argument("cannot move objects between templates and scenes");
    if (t._parent) {
        std::erase(t._parent->_children, &t);
    } else if (object._scene) {
        std::erase(object._scene->_roots, &t);
    }
    t._parent = newParent ? &newParent->_transform : nullptr;
    // Unparented objects stay in the scene they were in.
    Scene* scene = newParent ? newParent->_scene : (object._scene ? object._scene : _activeScene);
    if (newParent) newParent->_transform._children.push_back(&t);
    else scene->_roots.push_back(&t);
    if (scene != object._scene) SetSceneRecursive(object, scene);
    // The new parent may be active where the old one was not, or the other way round. The local
    // pose is not touched here.
    RefreshActive(object);
}

void World::DontDestroyOnLoad(Object& object) {
    if (object.Parent()) throw std::invalid_argument("only root objects can survive scene loads: " + object.Name());
    if (object._scene == _persistent) return;
    if (object.IsTemplate()) throw std::invalid_argument("a template cannot survive scene loads: " + object.Name());
    std::erase(object._scene->_roots, &object._transform);
    _persistent->_roots.push_back(&object._transform);
    // No refresh is needed: neither scene holds templates, so the move does not change whether the
    // object is live.
    SetSceneRecursive(object, _persistent);
}

// Marks and queues only, so the caller may go on using the object. The mark keeps a second call
// from queueing it again.
void World::Destroy(Object& object) {
    if (object._pendingDestroy) return;
    object._pendingDestroy = true;
    _destroyQueue.emplace_back(&object);
}

void World::Destroy(Component& component) {
    if (component._pendingDestroy) return;
    component._pendingDestroy = true;
    _destroyComponentQueue.emplace_back(&component);
}

void World::FlushDestroyed() {
    // OnDisable and OnDestroy may destroy more, so this repeats until both queues are empty,
    // working on swapped-out lists that the callbacks cannot change. If a parent and its child are
    // both queued and the parent goes first, the child's Ref comes back null and is skipped.
    while (!_destroyQueue.empty() || !_destroyComponentQueue.empty()) {
        std::vector<Ref<Component>> comps;
        comps.swap(_destroyComponentQueue);
        for (const auto& r : comps)
            if (Component* c = r.Get()) DestroyComponentNow(*c);
        std::vector<Ref<Object>> objs;
        objs.swap(_destroyQueue);
        for (const auto& r : objs)
            if (Object* o = r.Get()) DestroyNow(*o);
    }
}

void World::DestroyComponentNow(Component& c) {
    Deactivate(c);
    if (c._created) CallSafely(c, [](Component& x) { x.OnDestroy(); }, "OnDestroy");
    auto& comps = c._object->_components;
    // Searched for after the callbacks, which may have added components and moved its position.
    // Erasing the entry frees the component.
    auto it = std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != comps.end()) comps.erase(it);
}

void World::DestroyNow(Object& object) {
    std::vector<Object*> subtree;
    CollectSubtree(object, subtree);
    // Children first: OnDisable, then OnDestroy, per object.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        Object& o = **it;
        o._pendingDestroy = true;
        for (auto& c : o._components) Deactivate(*c);
        // Cleared between the two rounds of callbacks, so an OnDestroy that enables a component
        // cannot bring it back up.
        o._live = false;
        for (auto& c : o._components)
            if (c->_created && !c->_pendingDestroy) {
                c->_pendingDestroy = true;
                CallSafely(*c, [](Component& x) { x.OnDestroy(); }, "OnDestroy");
            }
    }
    Transform& t = object._transform;
    if (t._parent) std::erase(t._parent->_children, &t);
    else if (object._scene) std::erase(object._scene->_roots, &t);
    t._parent = nullptr;
    // Freed in a pass of its own, after the callbacks of the whole subtree, so an OnDestroy can
    // still reach its parent and siblings there.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) FreeObject(**it);
}

// Frees one object without callbacks. Its children are cut loose, not freed, so callers that want
// a whole subtree gone go through it children first.
void World::FreeObject(Object& object) {
    Transform& t = object._transform;
    if (t._parent) std::erase(t._parent->_children, &t);
    else if (object._scene) std::erase(object._scene->_roots, &t);
    for (Transform* c : t._children) c->_parent = nullptr;
    t._children.clear();
    // Covers components that are still registered, since the tick lists hold plain pointers.
    for (auto& c : object._components) UnregisterTicks(*c);
    const size_t slot = object._slot;
    // The last object fills the gap, so nothing else has to shift. Freeing slot 1 of five moves
    // the object in slot 4 to slot 1 and updates its stored slot. The order of _objects therefore
    // means nothing.
    if (slot != _objects.size() - 1) {
        std::swap(_objects[slot], _objects.back());
        _objects[slot]->_slot = slot;
    }
    _objects.pop_back(); // frees the object and its components
}

// ---------------------------------------------------------------------------------------------
// Scenes

Scene& World::CreateScene(std::string name, std::string path, int buildIndex) {
    auto s = std::make_unique<Scene>();
    s->_name = std::move(name);
    s->_path = std::move(path);
    s->_buildIndex = buildIndex;
    _scenes.push_back(std::move(s));
    return *_scenes.back();
}

void World::SetActiveScene(Scene& scene) {
    if (scene._kind != SceneKind::Regular) throw std::invalid_argument("only a regular scene can be active");
    _activeScene = &scene;
}

void World::UnloadScene(Scene& scene) {
    if (scene._kind != SceneKind::Regular) throw std::invalid_argument("the persistent scene and templates never unload");
    for (Object* o : scene.RootObjects()) Destroy(*o);
    // Runs at once rather than at the end of the frame, and empties the whole queue, including
    // objects of other scenes that were waiting. `scene` itself is gone after the erase below, so
    // callers must drop their references to it.
    FlushDestroyed();
    scene._loaded = false;
    const bool wasActive = _activeScene == &scene;
    std::erase_if(_scenes, [&](const auto& p) { return p.get() == &scene; });
    if (wasActive) {
        _activeScene = nullptr;
        // There is no break, so the regular scene added last becomes active. If none is left an
        // empty one is made, because CreateObject and Instantiate need an active scene.
        for (auto& s : _scenes)
            if (s->_kind == SceneKind::Regular) _activeScene = s.get();
        if (!_activeScene) _activeScene = &CreateScene("Untitled", "", -1);
    }
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : _scenes)
        if (s->_kind == SceneKind::Regular && s->_loaded) out.push_back(s.get());
    return out;
}

// Looks at root objects only, inactive ones included, and returns the first exact match. The
// persistent scene was made first and so is searched first.
Object* World::FindObject(std::string_view name) const {
    for (const auto& s : _scenes) {
        if (s->_kind == SceneKind::Templates) continue;
        for (Transform* t : s->_roots)
            if (t->GetObject().Name() == name) return &t->GetObject();
    }
    return nullptr;
}

} // namespace engine
