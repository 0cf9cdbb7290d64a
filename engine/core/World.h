#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class TaskScheduler;

// The phases of a frame, in order. Each phase runs its entries in order; systems and the game
// attach their own entries (hooks) at the start or end of a phase, or beside another entry.
//   TimeUpdate      clock and Time
//   Initialization  frame-start work
//   EarlyUpdate     input events, UI pointer events
//   FixedUpdate     repeated once per fixed 0.02 s of scaled time: FixedComponents, physics
//   Update          StartSteps, ComponentUpdate, Tasks
//   PreLateUpdate   navigation agents, then LateUpdate
//   PostLateUpdate  tweens, then rendering and Gui
//   EndOfFrame      Destroy (deferred destruction), then commits (preferences)
enum class Phase { TimeUpdate, Initialization, EarlyUpdate, FixedUpdate, Update, PreLateUpdate, PostLateUpdate, EndOfFrame, Count };

enum class HookPlace { Start, End, Before, After };

// A frame entry, as AddHook hands it out. Never reused within a World.
struct HookId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const HookId&) const = default;
};

// The World's own entries, to place hooks beside.
enum class WorldEntry {
    Time,
    FixedComponents,
    StartSteps,
    ComponentUpdate,
    Tasks,
    LateUpdate,
    Gui,
    Destroy,
    Count
};

namespace detail {
size_t NewSystemSlot();
// A small number per system type, the same in every World.
template <class T>
size_t SystemSlot() {
    static const size_t slot = NewSystemSlot();
    return slot;
}
} // namespace detail

// Owns every object and scene, its systems, and runs the frame. One World exists at a time
// (World::Current()).
//
// Systems are the World's servers (physics, navigation, rendering, input, UI, the preference
// commit, ...): at most one of each type, made on first use and torn down in the reverse order
// of their making, after every object is gone, so OnDestroy and component destructors may still
// reach them. A system is a plain class made with T(World&, args...); one made inside another's
// constructor goes after it. Systems attach their frame entries when made and hold them by
// HookId or ScopedHook (engine/core/ScopedHook.h).
class World {
public:
    explicit World(std::unique_ptr<IClock> clock = std::make_unique<RealClock>());
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Destroys every pending task and every object (OnDisable and OnDestroy run), runs the
    // end-of-frame commits once more, then tears the systems down, newest first.
    ~World();

    static World& Current();
    static World* CurrentOrNull();
    // Unique among all Worlds of the process, never reused: tells a new World apart from a
    // destroyed one that happened to live at the same address (logs, tests). State kept per
    // World belongs in a system, not beside a remembered serial.
    uint64_t Serial() const { return _serial; }

    // --- Systems ---
    // The World's T, made with T(World&) if there is none yet.
    template <class T>
    T& System() {
        if (T* s = FindSystem<T>()) return *s;
        return AddSystem<T>();
    }
    // Makes the World's T with T(World&, args...). Throws std::logic_error when there is one
    // already, when T is being made (its constructor asked for itself) or once the systems are
    // being torn down.
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        const size_t slot = detail::SystemSlot<T>();
        BeginSystem(slot);
        T* made = nullptr;
        try {
            made = new T(*this, std::forward<Args>(args)...);
        } catch (...) {
            AbandonSystem(slot);
            throw;
        }
        FinishSystem(slot, made, [](void* p) { delete static_cast<T*>(p); });
        return *made;
    }
    // The World's T, or null if none was made (or it is already torn down). Allocates nothing.
    template <class T>
    T* FindSystem() const {
        const size_t slot = detail::SystemSlot<T>();
        return slot < _systems.size() ? static_cast<T*>(_systems[slot].system) : nullptr;
    }

    // --- Frame ---
    // Runs one whole frame.
    void Step();
    // True while Step() runs.
    bool InFrame() const { return _inFrame; }
    Time& GetTime() { return _time; }
    TaskScheduler& Tasks() { return *_tasks; }

    // Adds `fn` to a phase and returns its handle. Before and After place it beside the entry
    // `relativeTo` of the same phase (a hook's handle, or Entry(...)); a handle that is not a live
    // entry of that phase throws std::invalid_argument. Hooks added while their phase runs take
    // part from the next frame (beside `relativeTo` if it is still there, else at the end),
    // except in EndOfFrame, where they run at the end of this one. `name` is for diagnostics.
    HookId AddHook(Phase phase, std::string name, std::function<void()> fn, HookPlace place = HookPlace::End,
                   HookId relativeTo = {});
    // Takes the entry out of its phase; if that phase is running, the entry does not run again,
    // even later in this pass. Unknown or already removed handles are ignored.
    void RemoveHook(HookId id);
    // Told how long each frame entry took; for benchmarks. Null (the default) times nothing.
    class IEntryTimer {
    public:
        virtual ~IEntryTimer() = default;
        virtual void EntryTimed(Phase phase, const std::string& name, double seconds) = 0;
    };
    void SetEntryTimer(IEntryTimer* timer) { _entryTimer = timer; }
    // The handle of one of the World's own entries.
    HookId Entry(WorldEntry entry) const { return _entries[size_t(entry)]; }
    // The entries' names, in order (diagnostics and tests).
    std::vector<std::string> HookNames(Phase phase) const;
    // Called once after the frame's deferred destruction (and at World teardown): commit work.
    // One added during the end of frame runs in this frame already.
    HookId AddEndOfFrameCommit(std::string name, std::function<void()> fn) {
        return AddHook(Phase::EndOfFrame, std::move(name), std::move(fn));
    }

    // --- Objects ---
    // A new active object under `parent`, or at the root of the active scene.
    Object& CreateObject(std::string name, Object* parent = nullptr);
    // A new root object in the template store: never live, only copied by Instantiate.
    Object& CreateTemplate(std::string name);
    // Copies `original` (a template or a scene object) with its whole tree, resolves references
    // into the copy, then runs the creation steps of the live part. The copy goes under `parent`
    // or at the root of the active scene.
    Object& Instantiate(const Object& original, Object* parent = nullptr);
    Object& Instantiate(const Object& original, const glm::vec3& position, const glm::quat& rotation,
                        Object* parent = nullptr);
    // Frees a template tree at once (it never went live, so no callbacks run).
    void DiscardTemplate(Object& root);
    // Moves a root template tree into a scene, where it goes live: loaders build scene content
    // as templates first so that a failed load leaves nothing behind.
    void MoveTemplateToScene(Object& root, Scene& scene);
    // Deferred to the end of the frame: OnDisable, then OnDestroy, children first.
    void Destroy(Object& object);
    void Destroy(Component& component);
    // Runs deferred destruction now (end of frame, scene unloads, teardown).
    void FlushDestroyed();
    // Moves a root object (and its tree) to the persistent scene.
    void DontDestroyOnLoad(Object& object);

    // --- Scenes ---
    Scene& ActiveScene() const { return *_activeScene; }
    void SetActiveScene(Scene& scene);
    Scene& PersistentScene() const { return *_persistent; }
    Scene& TemplateStore() const { return *_templates; }
    Scene& CreateScene(std::string name, std::string path, int buildIndex);
    // Destroys the scene's objects at once (OnDisable/OnDestroy) and drops the scene.
    void UnloadScene(Scene& scene);
    std::vector<Scene*> LoadedScenes() const;
    // The first live or inactive root object with this name in a loaded scene.
    Object* FindObject(std::string_view name) const;

    // Called by Transform::SetParent.
    void Reparent(Object& object, Object* newParent);
    // Runs lifecycle changes after an object's active flag or place changed.
    void RefreshActive(Object& root);
    void ComponentEnabledChanged(Component& c);
    void ComponentAdded(Component& c);
    size_t ObjectCount() const { return _objects.size(); }

private:
    struct HookEntry {
        uint32_t id;
        std::string name;
        std::function<void()> fn;
        bool removed = false; // kept until its phase finishes: it may be the entry running now
    };
    // A hook added while its phase runs; it takes its place when the phase is over.
    struct PendingHook {
        HookEntry entry;
        HookPlace place;
        HookId relativeTo;
    };
    struct SystemEntry {
        void* system = nullptr;
        void (*destroy)(void*) = nullptr;
        bool making = false;
    };

    void RunPhase(Phase phase);
    void InsertHook(Phase phase, HookEntry entry, HookPlace place, HookId relativeTo);
    bool IsEntryOf(Phase phase, HookId id) const;
    void BeginSystem(size_t slot);
    void AbandonSystem(size_t slot);
    void FinishSystem(size_t slot, void* system, void (*destroy)(void*));
    void TearDownSystems();
    void RunEntries(std::vector<std::unique_ptr<HookEntry>>& entries);
    void RunStartSteps();
    void RunTickList(int slot, void (*call)(Component&));
    void CompactTickList(int slot);
    void Activate(Component& c);
    void Deactivate(Component& c);
    void RegisterTicks(Component& c);
    void UnregisterTicks(Component& c);
    Object& NewObject(std::string name, Scene& scene);
    Object& InstantiateImpl(const Object& original, Object* parent, const glm::vec3* position,
                            const glm::quat* rotation);
    Object& CloneTree(const Object& src, Object* parent, Scene& scene, CloneMap& map,
                      std::vector<Component*>& created);
    void PlaceRoot(Object& object, Scene& scene);
    void DestroyNow(Object& object);
    void DestroyComponentNow(Component& c);
    void FreeObject(Object& object);
    void SetSceneRecursive(Object& object, Scene* scene);
    static void CollectSubtree(Object& root, std::vector<Object*>& out);
    void CallSafely(Component& c, void (*call)(Component&), const char* what);

    static World* s_current;
    static uint64_t s_nextSerial;

    uint64_t _serial;
    Time _time;
    std::unique_ptr<TaskScheduler> _tasks;
    bool _inFrame = false;
    IEntryTimer* _entryTimer = nullptr;
    Phase _runningPhase = Phase::Count;
    uint32_t _nextHookId = 1;
    // Entries are boxed so adding one while a phase runs never moves the one running.
    std::vector<std::unique_ptr<HookEntry>> _phases[size_t(Phase::Count)];
    bool _phaseDirty[size_t(Phase::Count)] = {};
    std::vector<PendingHook> _pendingHooks[size_t(Phase::Count)];
    HookId _entries[size_t(WorldEntry::Count)];

    std::vector<SystemEntry> _systems; // by slot
    std::vector<size_t> _systemOrder;  // slots, in the order the systems were made
    bool _systemsClosed = false;

    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _persistent = nullptr;
    Scene* _templates = nullptr;
    Scene* _activeScene = nullptr;

    std::vector<std::unique_ptr<Object>> _objects;
    std::vector<Ref<Object>> _destroyQueue;
    std::vector<Ref<Component>> _destroyComponentQueue;
    std::vector<Ref<Component>> _startQueue;
    std::vector<Ref<Component>> _startBatch; // the starts being run now
    std::vector<Component*> _tickLists[4];
    bool _tickDirty[4] = {};
    double _fixedAccumulator = 0.0;
    bool _tearingDown = false;
    struct ActiveScratch {
        std::vector<Object*> subtree, changed;
    };
    std::vector<std::unique_ptr<ActiveScratch>> _activeScratch; // one per nested RefreshActive
    size_t _activeDepth = 0;
};

} // namespace engine
