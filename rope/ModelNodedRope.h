#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "engine/spline/Spline.h"
#include "reactive/ModelBehaviour.h"
#include "tween/EZ.h"

namespace engine {
class LineRenderer;
class Object;
class Rigidbody;
class Transform;
} // namespace engine

namespace game {

// A rope or hose hanging from a fixed station: a chain of `amount` small bodies on springs from
// the rope's root, the last of them (the tail) kinematic and following the anchor, drawn as a
// smooth line through the chain. Stowed: the tail at the root, the chain kinematic, the line
// hidden. Out: the chain dynamic, the line shown, the tail on its anchor.
//
// The root object carries the root body (kinematic; one is added when missing) and the line.
class ModelNodedRope : public ModelBehaviour {
public:
    // Bodies in the chain, the tail included [Limits: >= 1].
    int amount = 16;

    ModelNodedRope() { EnableTicks(engine::Tick::LateUpdate); }

    // Out at once: the chain goes dynamic, the line shows and the tail follows `anchor`. Cuts a
    // retraction short.
    void Attach(engine::Transform& anchor);
    // Retracts over 0.3 s: the chain goes kinematic and slides back into the root; stowed at the
    // end.
    void Detach();
    bool IsAttachedTo(const engine::Transform& anchor) const;

    // The kinematic free end; null before the rope is built.
    engine::Rigidbody* Tail() const;
    // What the tail follows: the rope's own transform while stowed, or when what it was attached
    // to has gone.
    engine::Transform& Anchor() const;
    bool IsAttached() const { return _isAttached; }
    engine::LineRenderer* Line();
    // The chain bodies but the tail, root side first (the top of the stack is the last).
    const std::vector<engine::Ref<engine::Rigidbody>>& Chain() const { return _chain; }
    // The rope is retracting.
    bool IsRetracting() const { return _retract.IsRunning(); }

    // The points of the line (kLinePoints once built).
    static constexpr int kLinePoints = 128;

    static void Describe(engine::TypeBuilder<ModelNodedRope>& t);

protected:
    void OnCreate() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    void Build();
    void SetChainKinematic(bool kinematic);
    void Stow();
    void Retract(float p);
    void DrawLine();

    engine::Transient<std::vector<engine::Ref<engine::Rigidbody>>> _chain;
    engine::Transient<engine::Ref<engine::Rigidbody>> _tail;
    engine::Transient<engine::Ref<engine::Object>> _anchor;
    engine::Transient<bool> _isAttached;
    engine::Transient<engine::Ref<engine::LineRenderer>> _line;
    engine::Transient<EZ> _retract;
    // Kept between frames so the line is rebuilt without allocating.
    engine::Transient<std::vector<glm::vec3>> _knots;
    engine::Transient<std::vector<glm::vec3>> _points;
    engine::Transient<engine::Spline> _spline;
};

} // namespace game
