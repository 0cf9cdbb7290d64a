/*
 * Keeps local position, rotation and scale as the source values and derives the world matrix from
 * them on demand. A local setter marks the transform and its descendants dirty and tells
 * observers; the next matrix read rebuilds what is dirty, parents first. Marking can stop early
 * because everything below a dirty transform is dirty too. World-space setters convert into the
 * parent's space and end in the local ones, while a parent change goes through the World.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

// Turns about z first, then x, then y; QuatToEuler undoes exactly this order.
glm::quat EulerToQuat(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
    // Inverse of q = Ry * Rx * Rz; the matrix element m[2][1] holds -sin(x).
    const glm::quat q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);
    const float sx = -m[2][1];
    float x, y, z;
    if (std::abs(sx) < 0.9999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else { // gimbal lock: put everything in y
        // Near 90 degrees of pitch, y and z turn about the same axis and only their combination
        // can be recovered: x = 90, y = 30, z = 10 comes back as y = 20, z = 0.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        // Brings angles into 0 to 360, so -30 becomes 330. A tiny negative angle would land just
        // under 360, so the next line snaps it to 0.
        deg[i] = std::fmod(deg[i] + 360.0f, 360.0f);
        if (deg[i] >= 359.9999f) deg[i] = 0;
    }
    return deg;
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    // Looking along `up` leaves no right axis, so one is built from z; straight up and straight
    // down both give +x. The 1e-9 keeps sign() from returning 0 when f.y is 0.
    if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, -1) * glm::sign(f.y + 1e-9f), f);
    if (glm::length(r) < 1e-6f) r = glm::vec3(1, 0, 0);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Transform::~Transform() {
    // Observers may outlive the transform, so each is left watching nothing. They get no callback
    // here.
    while (_observers) {
        TransformObserver* o = _observers;
        _observers = o->_next;
        o->_watched = nullptr;
        o->_next = nullptr;
    }
}

void TransformObserver::Watch(Transform* t) {
    if (t == _watched) return;
    if (_watched) {
        // `link` is the pointer that leads to this observer, so the head and later entries unlink
        // alike. The walk needs no end check because a set _watched means this is on that list.
        TransformObserver** link = &_watched->_observers;
        while (*link != this)
            link = &(*link)->_next;
        *link = _next;
    }
    _watched = t;
    _next = nullptr;
    if (t) {
        _next = t->_observers;
        t->_observers = this;
    }
}

void Transform::MarkDirty() {
    s_changeCount.fetch_add(1, std::memory_order_relaxed);
    // A transform already dirty told its observers when it became so (and they read it since,
    // or it would not be clean), and its descendants are dirty already.
    if (_dirty) return;
    _dirty = true;
    for (TransformObserver* o = _observers; o; o = o->_next)
        o->TransformChanged();
    for (Transform* c : _children) c->MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    _localPosition = p;
    // Clearing the flag gets past the early return in MarkDirty, so this transform's observers
    // hear of every set even if no matrix was read in between. Descendants that are still dirty
    // are not told again.
    _dirty = false;
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    _localRotation = glm::normalize(q);
    _dirty = false;
    MarkDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    _localScale = s;
    _dirty = false;
    MarkDirty();
}
glm::vec3 Transform::LocalEulerAngles() const { return QuatToEuler(_localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

const glm::mat4& Transform::LocalToWorldMatrix() const {
    if (_dirty) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                          glm::scale(glm::mat4(1.0f), _localScale);
        // Reading the parent's matrix cleans the parent first, so a clean transform never has a
        // dirty ancestor. MarkDirty's early return depends on that.
        _world = _parent ? _parent->LocalToWorldMatrix() * local : local;
        _dirty = false;
    }
    return _world;
}

glm::vec3 Transform::Position() const { return glm::vec3(LocalToWorldMatrix()[3]); }

void Transform::SetPosition(const glm::vec3& p) {
    SetLocalPosition(_parent ? glm::vec3(glm::inverse(_parent->LocalToWorldMatrix()) * glm::vec4(p, 1.0f)) : p);
}

glm::quat Transform::ParentRotation() const { return _parent ? _parent->Rotation() : glm::quat(1, 0, 0, 0); }

glm::quat Transform::Rotation() const {
    glm::quat q = _localRotation;
    // Built from the local rotations, not the world matrix, whose axes also carry scale.
    for (const Transform* t = _parent; t; t = t->_parent) q = t->_localRotation * q;
    return q;
}

void Transform::SetRotation(const glm::quat& q) { SetLocalRotation(glm::inverse(ParentRotation()) * q); }
glm::vec3 Transform::EulerAngles() const { return QuatToEuler(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

glm::vec3 Transform::LossyScale() const {
    glm::vec3 s = _localScale;
    // A per-axis product that ignores rotation between levels, so it is only approximate under a
    // rotated, unevenly scaled hierarchy.
    for (const Transform* t = _parent; t; t = t->_parent) s *= t->_localScale;
    return s;
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::SetForward(const glm::vec3& forward) { SetRotation(LookRotation(forward)); }

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& up) {
    SetRotation(LookRotation(worldTarget - Position(), up));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(glm::inverse(LocalToWorldMatrix()) * glm::vec4(p, 1.0f));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // The walk starts at the new parent itself, so parenting a transform to itself throws as well.
    for (const Transform* t = parent; t; t = t->_parent)
        if (t == this) throw std::invalid_argument("cannot parent an object under its own descendant");
    // World values are read before Reparent, while the old parent still defines them.
    const glm::vec3 wp = Position();
    const glm::quat wr = Rotation();
    const glm::vec3 ws = LossyScale();
    _object->GetWorld().Reparent(*_object, parent ? &parent->GetObject() : nullptr);
    if (worldPositionStays) {
        // The fields are written directly, so the one MarkDirty at the end covers all three.
        _localPosition = _parent ? glm::vec3(glm::inverse(_parent->LocalToWorldMatrix()) * glm::vec4(wp, 1.0f)) : wp;
        _localRotation = glm::normalize(glm::inverse(ParentRotation()) * wr);
        glm::vec3 ps = _parent ? _parent->LossyScale() : glm::vec3(1.0f);
        // World scale 2 under a parent scale of 4 gives local 0.5; a zero parent axis gives 0
        // instead of dividing by zero.
        _localScale = glm::vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    }
    _dirty = false;
    MarkDirty();
}

int Transform::SiblingIndex() const {
    // Roots are ordered in their scene's list, so a transform without a parent needs a scene.
    const auto& list = _parent ? _parent->_children : _object->GetScene()->RootTransforms();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = _parent ? _parent->_children : _object->GetScene()->RootTransforms();
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    const int n = static_cast<int>(list.size());
    // The index counts positions after removal: moving A to 1 in A, B, C gives B, A, C. A negative
    // or too large index means last.
    const int at = index < 0 || index > n ? n : index;
    list.insert(list.begin() + at, this);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &ancestor) return true;
    return false;
}

// Walks one direct child per path part, taking the first of equal names, active or not. An empty
// path gives this transform, and "a/" gives the same as "a".
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->_children)
            if (c->_object->Name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return *t;
}

} // namespace engine
