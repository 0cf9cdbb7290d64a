/*
 * Connects objects and components to the World that owns them: a changed flag or a new component
 * is stored first, and the World is told afterwards. Parent links are held by the transform, so
 * hierarchy calls go through it. Frame timing is here too: each frame turns a clock reading, less
 * paused time, into scaled and unscaled steps.
 */
#include "engine/core/Object.h"

#include <typeinfo>

#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/reflect/Reflect.h"

namespace engine {

Object::Object(World& world, std::string name) : _world(&world), _name(std::move(name)) {}

Object::~Object() = default;

void Object::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    _world->RefreshActive(*this);
}

bool Object::IsTemplate() const { return _scene && _scene->Kind() == SceneKind::Templates; }

Object* Object::Parent() const { return _transform.Parent() ? &_transform.Parent()->GetObject() : nullptr; }

void Object::SetParent(Object* parent, bool worldPositionStays) {
    _transform.SetParent(parent ? &parent->_transform : nullptr, worldPositionStays);
}

// The object pointer and cloner are set before ComponentAdded, so the World gets a fully attached
// component. The reference survives the move, since only the owning pointer goes into the vector.
Component& Object::AddComponentRaw(std::unique_ptr<Component> component, Component::Cloner cloner) {
    component->_object = this;
    component->_cloner = cloner;
    Component& c = *component;
    _components.push_back(std::move(component));
    _world->ComponentAdded(c);
    return c;
}

std::vector<Object*> Scene::RootObjects() const {
    std::vector<Object*> out;
    out.reserve(_roots.size());
    for (Transform* t : _roots) out.push_back(&t->GetObject());
    return out;
}

Transform& Component::GetTransform() const { return _object->GetTransform(); }
World& Component::GetWorld() const { return _object->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // A component not yet attached to an object just stores the flag.
    if (_object) _object->GetWorld().ComponentEnabledChanged(*this);
}

std::string Component::TypeName() const {
    std::string name = TypeRegistry::NameOf(typeid(*this));
    return name.empty() ? typeid(*this).name() : name;
}

void Time::BeginFrame() {
    // The clock advances before it is read, since a VirtualClock moves on here.
    _clock->BeginFrame();
    const double now = RealtimeSinceStartup();
    const double unscaled = now - _lastFrameReal;
    _lastFrameReal = now;
    _unscaledDeltaTime = static_cast<float>(unscaled);
    _unscaledTime = now;
    // Only the scaled step is capped: a 2 s stall at time scale 0.5 gives an unscaled step of 2
    // but a scaled one of 1/3 * 0.5, about 0.167.
    const double clamped = unscaled > _maximumDeltaTime ? _maximumDeltaTime : unscaled;
    _deltaTime = static_cast<float>(clamped * _timeScale);
    _scaledTime += _deltaTime;
    ++_frameCount;
}

void Time::Pause() {
    if (_paused) return;
    _pausedAt = _clock->Now();
    _paused = true;
}

void Time::Resume() {
    if (!_paused) return;
    // Paused at 10 and resumed at 15 adds 5, so real time goes on from 10.
    _pausedTotal += _clock->Now() - _pausedAt;
    _paused = false;
}

Time& Time::Get() { return World::Current().GetTime(); }

} // namespace engine
