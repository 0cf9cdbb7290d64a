#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Handle.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"

namespace engine {

class Object;
class Transform;
class World;
class CloneMap;
template <class T>
class TypeBuilder; // engine/reflect/Reflect.h: a type's static Describe fills one

// Which per-frame callbacks a component takes part in; a component opts in from its constructor.
enum class Tick : uint8_t { None = 0, Update = 1, LateUpdate = 2, Gui = 4, FixedUpdate = 8 };
constexpr Tick operator|(Tick a, Tick b) { return Tick(uint8_t(a) | uint8_t(b)); }
constexpr bool Has(Tick set, Tick t) { return (uint8_t(set) & uint8_t(t)) != 0; }

// Base of every behaviour placed on an object. The hooks are called by the World on the main
// thread; an exception thrown from one is logged and does not stop the others.
class Component : public Handled {
public:
    Component() = default;
    // A copy (made when a template is instantiated) keeps the fields, the enabled flag and the
    // ticks it opted in to, and starts its lifecycle afresh.
    Component(const Component&) = default;
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    Object& GetObject() const { return *_object; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    bool Enabled() const { return _enabled; }
    // Enabling or disabling on a live object runs OnEnable or OnDisable at once.
    void SetEnabled(bool enabled);
    // Whether OnEnable has run and OnDisable has not run since: the component is working.
    bool IsActiveAndEnabled() const { return _enabledCalled; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // The type's name as written in scene files (set by the type registry; else the C++ name).
    virtual std::string TypeName() const;

protected:
    // After the object (and, for a new scene or template instance, its whole tree) exists and
    // references are resolved; once per component, when its object is first active.
    virtual void OnCreate() {}
    // Each time the component starts working: object active and component enabled.
    virtual void OnEnable() {}
    // Once, at the start of the first Update phase after the first OnEnable.
    virtual void OnStart() {}
    // Every frame in the Update phase, after start steps, in the order of enabling (Tick::Update).
    virtual void OnUpdate() {}
    // Every frame in the PreLateUpdate phase, after navigation agents moved (Tick::LateUpdate).
    virtual void OnLateUpdate() {}
    // Every frame in the immediate-mode GUI pass of PostLateUpdate (Tick::Gui).
    virtual void OnGui() {}
    // Every fixed 0.02 s step of scaled time, before physics steps (Tick::FixedUpdate).
    virtual void OnFixedUpdate() {}
    // Each time the component stops working; also before OnDestroy.
    virtual void OnDisable() {}
    // At the end of the frame in which it (or its object) was destroyed; only if OnCreate ran.
    virtual void OnDestroy() {}
    // After a template instance was copied: point references into the template at the copies.
    virtual void OnCloned(const CloneMap& map) {}

    // Opt in to per-frame callbacks; call from the constructor.
    void EnableTicks(Tick ticks) { _ticks = ticks; }

private:
    friend class Object;
    friend class World;
    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    Transient<Object*> _object;
    Transient<Cloner> _cloner;
    bool _enabled = true;
    Transient<bool> _created;
    Transient<bool> _enabledCalled;
    Transient<bool> _started;
    Transient<bool> _startQueued;
    Transient<bool> _pendingDestroy;
    Tick _ticks = Tick::None;
    Transient<std::array<int32_t, 4>, -1, -1, -1, -1> _tickSlot;
};

// Maps objects and components of a template (or copied tree) to their copies.
class CloneMap {
public:
    template <class T>
    Ref<T> Map(const Ref<T>& original) const {
        auto it = _map.find(original.GetHandle());
        if (it == _map.end()) return original;
        return Ref<T>(static_cast<T*>(detail::Lookup(it->second)));
    }
    void Add(Handle from, Handle to) { _map[from] = to; }

private:
    std::unordered_map<Handle, Handle> _map;
};

} // namespace engine
