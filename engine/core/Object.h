#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class World;

// A scene object: name, layer, active flag, transform, components and children. Objects are
// owned by the World; keep a Ref<Object> to hold on to one across frames.
class Object final : public Handled {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    // Layer index 0..31.
    int Layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }

    bool ActiveSelf() const { return _activeSelf; }
    // Active itself and every ancestor active.
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    // Activating runs the subtree's pending creation steps and OnEnable; deactivating OnDisable.
    void SetActive(bool active);
    // Receives lifecycle callbacks: active in hierarchy, in a scene, not a template.
    bool IsLive() const { return _live; }
    // Part of a template (an object tree outside every scene), not a scene object.
    bool IsTemplate() const;
    // Destroy() was called; it goes away at the end of the frame.
    bool IsPendingDestroy() const { return _pendingDestroy; }

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    World& GetWorld() const { return *_world; }
    Scene* GetScene() const { return _scene; }
    Object* Parent() const;
    void SetParent(Object* parent, bool worldPositionStays = true);
    int SiblingIndex() const { return _transform.SiblingIndex(); }

    template <class T, class... Args>
    T& AddComponent(Args&&... args);

    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    // This object, then its descendants depth-first; inactive ones only with includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // This object, then its ancestors up to the root.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    // Adds an already constructed component (used by loaders that create components by type name).
    Component& AddComponentRaw(std::unique_ptr<Component> component, Component::Cloner cloner);

    template <class T>
    static std::unique_ptr<Component> CloneAs(const Component& c) {
        if constexpr (std::is_copy_constructible_v<T>) {
            return std::make_unique<T>(static_cast<const T&>(c));
        } else {
            throw std::logic_error("component cannot be copied from a template: " + c.TypeName());
        }
    }

private:
    friend class World;
    friend class Transform;
    Object(World& world, std::string name);

    template <class T>
    T* FindInChildren(bool includeInactive) const;

    World* _world;
    std::string _name;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _live = false;
    bool _pendingDestroy = false;
    Scene* _scene = nullptr;
    size_t _slot = 0; // index in the World's object list
    Transform _transform{*this};
    std::vector<std::unique_ptr<Component>> _components;
};

template <class T, class... Args>
T& Object::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs a Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    AddComponentRaw(std::move(c), &CloneAs<T>);
    return ref;
}

template <class T>
T* Object::GetComponent() const {
    for (const auto& c : _components)
        if (c->_pendingDestroy) continue;
        else if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
void Object::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->_pendingDestroy) out.push_back(t);
}

template <class T>
T* Object::FindInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const Transform* child : _transform.Children())
        if (T* t = child->GetObject().template FindInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    return FindInChildren<T>(includeInactive);
}

template <class T>
void Object::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return;
    GetComponents<T>(out);
    for (const Transform* child : _transform.Children())
        child->GetObject().template GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* Object::GetComponentInParent(bool includeInactive) const {
    for (const Object* o = this; o; o = o->Parent())
        if (includeInactive || o->_activeInHierarchy)
            if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return _object->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _object->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _object->GetComponentInParent<T>(includeInactive);
}

} // namespace engine
