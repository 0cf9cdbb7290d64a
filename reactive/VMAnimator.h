#pragma once

#include <map>
#include <string>

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/core/Subscription.h"
#include "engine/core/Transient.h"
#include "reactive/AViewModel.h"

namespace game {

// The view models of an animation controller on their own object.

// Sets the bool parameter `parameter` to the value.
class VMAnimatorBindBool : public AViewModel<bool, engine::Animator> {
public:
    std::string parameter;
    static void Describe(engine::TypeBuilder<VMAnimatorBindBool>& t);

protected:
    void OnValue(const bool& value) override;
};

// Sets the float parameter `parameter` to the value.
class VMAnimatorBindFloat : public AViewModel<float, engine::Animator> {
public:
    std::string parameter;
    static void Describe(engine::TypeBuilder<VMAnimatorBindFloat>& t);

protected:
    void OnValue(const float& value) override;
};

// Sets the integer parameter `parameter` to the value.
class VMAnimatorBindInteger : public AViewModel<int, engine::Animator> {
public:
    std::string parameter;
    static void Describe(engine::TypeBuilder<VMAnimatorBindInteger>& t);

protected:
    void OnValue(const int& value) override;
};

// Sets the trigger `parameter` on each signal of the model's channel.
class VMAnimatorBindTrigger : public AViewModel<ObservableChannel, engine::Animator> {
public:
    std::string parameter;
    static void Describe(engine::TypeBuilder<VMAnimatorBindTrigger>& t);

protected:
    void OnSignal() override;
};

// Blends the IK limb `goal` onto `target` while the value is true and off it while false, within
// 0.2 s (the weight moves by at most 5 per second of game time). Without a target the limb is
// left to the pose.
class VMAnimatorIKGoal : public AViewModel<bool, engine::Animator> {
public:
    engine::AvatarIKGoal goal = engine::AvatarIKGoal::RightHand;
    engine::Ref<engine::Object> target;
    static void Describe(engine::TypeBuilder<VMAnimatorIKGoal>& t);

    float Weight() const { return _weight; }

protected:
    void OnValue(const bool& value) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnAnimatorIK(engine::Animator& animator);
    engine::Animator::IKPass Pass() {
        return engine::Animator::IKPass::Bind<&VMAnimatorIKGoal::OnAnimatorIK>(this);
    }

    float _weight = 0.0f;
    float _targetWeight = 0.0f;
};

// Turns the head towards the object in the value: every frame after the per-frame updates the
// look-at point moves towards the target by the fraction clamp(frame step, 0, 1) of the
// distance left, and the controller looks there with `lookWeight`. Without a target it looks
// nowhere.
class VMAnimatorIKLook : public AViewModel<engine::Ref<engine::Object>, engine::Animator> {
public:
    VMAnimatorIKLook() { EnableTicks(engine::Tick::LateUpdate); }

    float lookWeight = 0.8f; // [Limits: 0..1]
    static void Describe(engine::TypeBuilder<VMAnimatorIKLook>& t);

    glm::vec3 LookPosition() const { return _lookPos; }

protected:
    void OnValue(const engine::Ref<engine::Object>& value) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    void OnAnimatorIK(engine::Animator& animator);
    engine::Animator::IKPass Pass() {
        return engine::Animator::IKPass::Bind<&VMAnimatorIKLook::OnAnimatorIK>(this);
    }

    engine::Ref<engine::Object> _target;
    glm::vec3 _lookPos{0.0f};
};

// Binds every parameter of the controller on its object to the model observable of the same
// name and kind, when it starts: float, int and bool parameters to ObservableData<float>,
// <int> and <bool>; triggers to ObservableData<bool> (set on true, reset on false). Parameters
// without such an observable stay unbound. Sets the controller to stop animating while unseen.
// Unbinds exactly what it bound when destroyed.
class VMAnimator : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<VMAnimator>&) {}

    // How many parameters of each kind are bound.
    size_t BoundFloats() const { return _floats.size(); }
    size_t BoundInts() const { return _ints.size(); }
    size_t BoundBools() const { return _bools.size(); }
    size_t BoundTriggers() const { return _triggers.size(); }

protected:
    void OnStart() override;

private:
    // By parameter name; each callback keeps a pointer to its entry's name.
    using Bindings = std::map<std::string, engine::Subscription, std::less<>>;

    template <class T, class F>
    void Bind(ModelBehaviour& model, const std::string& key, Bindings& bindings, F&& make);

    // What it bound; a copy binds for itself when it starts.
    engine::Transient<engine::Ref<engine::Animator>> _anim;
    engine::Transient<engine::Ref<ModelBehaviour>> _model;
    engine::Transient<Bindings> _bools;
    engine::Transient<Bindings> _floats;
    engine::Transient<Bindings> _ints;
    engine::Transient<Bindings> _triggers;
};

} // namespace game
