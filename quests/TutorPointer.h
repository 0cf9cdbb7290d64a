#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// The pointer that hovers over a quest's target (target pose) or, when the target is far, floats
// beside the player pointing at it (compass pose). ServiceArrowSystem poses it; its own look may
// bob its first child up and down.
class TutorPointer : public engine::Component {
public:
    TutorPointer() { EnableTicks(engine::Tick::Update); }

    // The pointer's own animation, set in the template (optional).
    engine::Ref<engine::Animator> animator;
    // Progress of the running pose change [0..1].
    float moveStates = 0.0f;
    // In compass pose (target far) rather than target pose.
    bool compass = false;
    // The first child bobs along the pointer's up axis by this much [units] ...
    float bob = 0.0f;
    // ... this many times a second.
    float bobRate = 1.5f;

    static void Describe(engine::TypeBuilder<TutorPointer>& t);

protected:
    void OnUpdate() override;

private:
    engine::Transient<bool> _baseKnown;
    engine::Transient<glm::vec3> _base;
};

// Marks the object the floor arrows start from; hands itself to the arrow system when enabled.
class ArrowAnchor : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ArrowAnchor>& t) {}

protected:
    void OnEnable() override;
};

} // namespace game
