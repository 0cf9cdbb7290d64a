/*
 * Builds a chain of spring-joined bodies, moves its tail with an anchor and draws a smooth line
 * through it. Build creates the links, and Attach and Detach switch between a simulated chain and
 * one sliding home. Each late update first rebuilds lost links, then checks the anchor, places the
 * tail and redraws the line. The tail is kept apart from _chain, so code that loops over _chain
 * leaves it alone.
 */
#include "rope/ModelNodedRope.h"

#include <algorithm>
#include <string>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SpringJoint.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/LineRenderer.h"

GS_REGISTER_TYPE(game::ModelNodedRope)

namespace game {

namespace {
constexpr float kLinkSpring = 100.0f;
constexpr float kLinkDamper = 10.0f;
constexpr float kLinkRadius = 0.1f;
constexpr float kLinkMass = 0.1f;
constexpr float kLinkDrag = 0.1f;
constexpr int kLinkIterations = 16;
constexpr float kRetractSeconds = 0.3f;
} // namespace

void ModelNodedRope::Describe(engine::TypeBuilder<ModelNodedRope>& t) {
    t.Base<ModelBehaviour>().Field("amount", &ModelNodedRope::amount).AtLeast(1);
}

void ModelNodedRope::OnCreate() {
    Build();
}

// Runs from OnCreate and again from OnLateUpdate when the links were lost. _chain must be empty on
// entry, because links are appended and the last one is taken as the tail.
void ModelNodedRope::Build() {
    engine::Object& self = GetObject();
    engine::World& world = GetWorld();
    auto* previous = GetComponent<engine::Rigidbody>();
    // The first joint needs a body to connect to. An existing one is used with its settings
    // untouched; only an added one is made kinematic here.
    if (!previous) {
        previous = &self.AddComponent<engine::Rigidbody>();
        previous->SetKinematic(true);
    }
    // Every link starts at the root, overlapping the others: links must never push each other.
    world.System<engine::PhysicsWorld>().IgnoreLayerCollision(engine::Layers::Rope, engine::Layers::Rope);
    const glm::vec3 root = GetTransform().Position();
    const int count = std::max(amount, 1);
    _chain.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        engine::Object& link = world.CreateObject(self.Name() + "Link" + std::to_string(i));
        // Links take the root's layer, so the collision exemption above covers them only when the
        // root is on the Rope layer.
        link.SetLayer(self.Layer());
        link.GetTransform().SetPosition(root);
        auto& joint = link.AddComponent<engine::SpringJoint>();
        // Link 0 hangs on the root body and each later link on the one before it, as previous
        // moves along at the end of the loop.
        joint.SetConnectedBody(previous);
        joint.SetSpring(kLinkSpring);
        joint.SetDamper(kLinkDamper);
        link.AddComponent<engine::SphereCollider>().SetRadius(kLinkRadius);
        auto* body = link.GetComponent<engine::Rigidbody>();
        body->SetMass(kLinkMass);
        body->SetDrag(kLinkDrag);
        body->SetAngularDrag(kLinkDrag);
        body->SetSolverIterations(kLinkIterations);
        body->SetSolverVelocityIterations(kLinkIterations);
        body->SetCollisionDetection(engine::CollisionDetection::ContinuousDynamic);
        // Stowed: the whole chain waits in the root.
        body->SetKinematic(true);
        _chain.emplace_back(body);
        previous = body;
    }
    // The tail leaves _chain while still kinematic, so SetChainKinematic never hands it to the
    // physics. An amount of 16 leaves 15 links in _chain; an amount of 1 leaves none, and the line
    // runs straight from tail to root.
    _tail = _chain.back();
    _chain.pop_back();
    _anchor = engine::Ref<engine::Object>();
    if (engine::LineRenderer* line = Line()) line->SetEnabled(false);
    // Room for the chain plus the two ends, tail and root, so DrawLine need not grow the vector.
    _knots.reserve(_chain.size() + 2);
    _points.resize(kLinePoints);
}

void ModelNodedRope::OnDestroy() {
    // The tween's callbacks hold this, so they are dropped before the links and the component go.
    _retract.Clear();
    // The links are objects of their own; they go with their rope.
    for (auto& body : _chain)
        if (engine::Rigidbody* b = body.Get()) GetWorld().Destroy(b->GetObject());
    if (engine::Rigidbody* tail = _tail.Get()) GetWorld().Destroy(tail->GetObject());
    _chain.clear();
    _tail = engine::Ref<engine::Rigidbody>();
}

engine::Rigidbody* ModelNodedRope::Tail() const {
    return _tail.Get();
}

engine::LineRenderer* ModelNodedRope::Line() {
    if (!_line.IsSet()) _line = engine::Ref<engine::LineRenderer>(GetComponent<engine::LineRenderer>());
    return _line.Get();
}

// Falling back to the rope's own transform is what brings the tail home: once _anchor is empty,
// the next late update puts the tail at the root.
engine::Transform& ModelNodedRope::Anchor() const {
    if (engine::Object* a = _anchor.Get()) return a->GetTransform();
    return GetTransform();
}

bool ModelNodedRope::IsAttachedTo(const engine::Transform& anchor) const {
    return &Anchor() == &anchor;
}

void ModelNodedRope::SetChainKinematic(bool kinematic) {
    for (auto& body : _chain)
        if (engine::Rigidbody* b = body.Get()) b->SetKinematic(kinematic);
}

// May be called on a rope that is already out: only the anchor changes and the chain keeps its
// shape. The winch uses this to pass the rope from carrier to car.
void ModelNodedRope::Attach(engine::Transform& anchor) {
    // A retraction still under way would stow the rope again just after it went out.
    _retract.Clear();
    SetChainKinematic(false);
    _isAttached = true;
    if (engine::LineRenderer* line = Line()) line->SetEnabled(true);
    _anchor = engine::Ref<engine::Object>(&anchor.GetObject());
}

void ModelNodedRope::Detach() {
    // The chain turns kinematic before the tween starts, since Retract sets positions directly and
    // the springs would otherwise pull against it.
    SetChainKinematic(true);
    _anchor = engine::Ref<engine::Object>();
    _isAttached = false;
    _retract.Clear();
    _retract = EZ::Spawn();
    _retract.Tween(kRetractSeconds, [this](EZData d) { Retract(d.QuadIn()); }).Call([this](EZData) {
        Stow();
    });
}

// Moves each link by the share p of the distance it still has to go, not of the distance at the
// start. A link 4 units away goes to 3 at p = 0.25, then to 1.5 at p = 0.5, and p = 1 puts it on
// the root.
void ModelNodedRope::Retract(float p) {
    const float f = std::clamp(p, 0.0f, 1.0f);
    const glm::vec3 root = GetTransform().Position();
    for (auto& body : _chain)
        if (engine::Rigidbody* b = body.Get()) {
            engine::Transform& t = b->GetTransform();
            t.SetPosition(t.Position() + (root - t.Position()) * f);
        }
}

void ModelNodedRope::Stow() {
    _anchor = engine::Ref<engine::Object>();
    _isAttached = false;
    if (engine::LineRenderer* line = Line()) line->SetEnabled(false);
}

void ModelNodedRope::OnLateUpdate() {
    engine::Rigidbody* tail = _tail.Get();
    // The links are objects of the scene that was current when the rope was made; a rope made
    // while its level was still loading loses them with the scene before it. Make them anew.
    if (!tail && _tail.IsSet() && !GetObject().IsTemplate()) {
        // Links that survived are destroyed before the rebuild, or they would stay in the world
        // with no rope owning them.
        for (auto& body : _chain)
            if (engine::Rigidbody* b = body.Get()) GetWorld().Destroy(b->GetObject());
        _chain.clear();
        _isAttached = false;
        Build();
        tail = _tail.Get();
    }
    if (!tail) return;
    // What the rope was hooked to has gone, or gone back to its pool (a car removed): retract.
    if (_isAttached) {
        const engine::Object* anchor = _anchor.Get();
        if (!anchor || !anchor->ActiveInHierarchy() || anchor->IsPendingDestroy()) Detach();
    }
    // Runs after the anchor check, so a rope that has just let go has its tail at the root in this
    // same frame, while the chain is still sliding.
    tail->GetTransform().SetPosition(Anchor().Position());
    DrawLine();
}

void ModelNodedRope::DrawLine() {
    engine::LineRenderer* line = Line();
    if (!line) return;
    _knots.clear();
    _knots.push_back(_tail->GetTransform().Position());
    // The chain is stored root side first, so walking it backwards continues from the tail and the
    // knots run in order to the root. A lost link is skipped and the curve spans the gap.
    for (auto it = _chain.rbegin(); it != _chain.rend(); ++it)
        if (engine::Rigidbody* b = it->Get()) _knots.push_back(b->GetTransform().Position());
    _knots.push_back(GetTransform().Position());
    _spline.SetPositions(_knots);
    _spline.EvaluatePositions(_points);
    line->SetPositions(_points);
}

} // namespace game
