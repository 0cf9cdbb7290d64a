/*
 * Drives an animation controller from model values. The single-parameter types forward each value
 * or signal to one named parameter. The two IK types store what a value asks for; their writes to
 * the animator happen in the IK pass they add when enabled and remove when disabled. VMAnimator
 * instead walks the controller's parameters at start and subscribes a callback for each one that
 * has a model observable of the same name and type.
 */
#include "reactive/VMAnimator.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Time.h"

GS_REGISTER_TYPE(game::VMAnimatorBindBool)
GS_REGISTER_TYPE(game::VMAnimatorBindFloat)
GS_REGISTER_TYPE(game::VMAnimatorBindInteger)
GS_REGISTER_TYPE(game::VMAnimatorBindTrigger)
GS_REGISTER_TYPE(game::VMAnimatorIKGoal)
GS_REGISTER_TYPE(game::VMAnimatorIKLook)
GS_REGISTER_TYPE(game::VMAnimator)

namespace game {

// --- Single parameters ---

void VMAnimatorBindBool::Describe(engine::TypeBuilder<VMAnimatorBindBool>& t) {
    t.Base<AViewModel<bool, engine::Animator>>().Field("parameter", &VMAnimatorBindBool::parameter);
}

void VMAnimatorBindBool::OnValue(const bool& value) {
    if (engine::Animator* a = ComponentRef()) a->SetBool(parameter, value);
}

void VMAnimatorBindFloat::Describe(engine::TypeBuilder<VMAnimatorBindFloat>& t) {
    t.Base<AViewModel<float, engine::Animator>>().Field("parameter", &VMAnimatorBindFloat::parameter);
}

void VMAnimatorBindFloat::OnValue(const float& value) {
    if (engine::Animator* a = ComponentRef()) a->SetFloat(parameter, value);
}

void VMAnimatorBindInteger::Describe(engine::TypeBuilder<VMAnimatorBindInteger>& t) {
    t.Base<AViewModel<int, engine::Animator>>().Field("parameter", &VMAnimatorBindInteger::parameter);
}

void VMAnimatorBindInteger::OnValue(const int& value) {
    if (engine::Animator* a = ComponentRef()) a->SetInteger(parameter, value);
}

void VMAnimatorBindTrigger::Describe(engine::TypeBuilder<VMAnimatorBindTrigger>& t) {
    t.Base<AViewModel<ObservableChannel, engine::Animator>>().Field("parameter",
                                                                    &VMAnimatorBindTrigger::parameter);
}

// A signal carries no value, so this type reacts in OnSignal where its siblings use OnValue.
void VMAnimatorBindTrigger::OnSignal() {
    if (engine::Animator* a = ComponentRef()) a->SetTrigger(parameter);
}

// --- Inverse kinematics ---

void VMAnimatorIKGoal::Describe(engine::TypeBuilder<VMAnimatorIKGoal>& t) {
    t.Base<AViewModel<bool, engine::Animator>>()
        .Field("goal", &VMAnimatorIKGoal::goal)
        .Field("target", &VMAnimatorIKGoal::target);
}

void VMAnimatorIKGoal::OnValue(const bool& value) {
    // Sets only the end point of the blend. The applied weight follows in OnAnimatorIK, so a value
    // that flips midway turns the blend round from where it stands.
    _targetWeight = value ? 1.0f : 0.0f;
}

// Pass() binds the same method and object here and in OnDisable, so the removal names the very
// pass that was added.
void VMAnimatorIKGoal::OnEnable() {
    if (engine::Animator* a = ComponentRef()) a->AddIKPass(Pass());
}

void VMAnimatorIKGoal::OnDisable() {
    if (engine::Animator* a = ComponentRef()) a->RemoveIKPass(Pass());
}

void VMAnimatorIKGoal::OnAnimatorIK(engine::Animator& animator) {
    const engine::Object* t = target.Get();
    if (!t) {
        // The controller keeps IK weights between updates: let go of the limb.
        animator.SetIKPositionWeight(goal, 0.0f);
        animator.SetIKRotationWeight(goal, 0.0f);
        // `_weight` stays as it was, so when a target is set again the blend resumes from that
        // weight, not from 0.
        return;
    }
    // At a frame step of 0.02 s this is 0.1, so a full blend from 0 to 1 takes about 10 passes.
    const float step = 5.0f * engine::Time::Get().DeltaTime();
    const float gap = _targetWeight - _weight;
    // Once the gap fits in one step the weight lands exactly on its end point. Without that it
    // would swing around it: from 0.95 towards 1 with step 0.1 it would reach 1.05, then fall
    // back.
    _weight = std::abs(gap) <= step ? _targetWeight : _weight + (gap > 0 ? step : -step);
    animator.SetIKPosition(goal, t->GetTransform().Position());
    animator.SetIKRotation(goal, t->GetTransform().Rotation());
    animator.SetIKPositionWeight(goal, _weight);
    animator.SetIKRotationWeight(goal, _weight);
}

void VMAnimatorIKLook::Describe(engine::TypeBuilder<VMAnimatorIKLook>& t) {
    t.Base<AViewModel<engine::Ref<engine::Object>, engine::Animator>>().Field("lookWeight",
                                                                              &VMAnimatorIKLook::lookWeight);
}

// The look point is not reset, so a new target is approached gradually from where the head was
// looking before.
void VMAnimatorIKLook::OnValue(const engine::Ref<engine::Object>& value) {
    _target = value;
}

void VMAnimatorIKLook::OnEnable() {
    if (engine::Animator* a = ComponentRef()) a->AddIKPass(Pass());
}

void VMAnimatorIKLook::OnDisable() {
    if (engine::Animator* a = ComponentRef()) a->RemoveIKPass(Pass());
}

void VMAnimatorIKLook::OnLateUpdate() {
    const engine::Object* t = _target.Get();
    // Without a target the point stays put, and the next target is approached from there.
    if (!t) return;
    // At 0.02 s a point 10 units away moves by 0.2. The upper limit makes a frame longer than one
    // second land on the target instead of passing it.
    const float k = std::clamp(engine::Time::Get().DeltaTime(), 0.0f, 1.0f);
    _lookPos += (t->GetTransform().Position() - _lookPos) * k;
}

void VMAnimatorIKLook::OnAnimatorIK(engine::Animator& animator) {
    if (!_target) {
        animator.SetLookAtWeight(0.0f);
        return;
    }
    animator.SetLookAtPosition(_lookPos);
    animator.SetLookAtWeight(lookWeight);
}

// --- The whole controller ---

template <class T, class F>
void VMAnimator::Bind(ModelBehaviour& model, const std::string& key, Bindings& bindings, F&& make) {
    ObservableData<T>* data = model.GetObservableData<T>(key);
    // Leaving before the map is touched keeps unbound parameters out of the Bound counts, which
    // are the map sizes.
    if (!data) return;
    // The entry must exist before Subscribe, which needs both the address of its name for the
    // callback and its Subscription to fill.
    auto it = bindings.try_emplace(key).first;
    // The callback keeps the map's copy of the name, which stays put while the entry lives.
    data->Subscribe(make(&it->first), it->second);
}

void VMAnimator::OnStart() {
    engine::Animator* anim = GetComponent<engine::Animator>();
    // Stored before anything is bound, because the callbacks reach the animator through `_anim`.
    _anim = anim;
    _model = FindModel(*this);
    if (!anim) return;
    // Set ahead of the model check, so it applies even when no model is found.
    anim->cullingMode = engine::AnimatorCullingMode::CullCompletely;
    ModelBehaviour* model = _model.Get();
    if (!model) return;
    using Type = engine::AnimatorParameterType;
    for (const engine::AnimatorParameter& p : anim->Parameters()) {
        switch (p.type) {
        case Type::Float:
            // Bind calls the outer lambda once with the address of the map's key. The delegate it
            // returns captures that pointer and reads `_anim` on each value, so a null animator is
            // skipped. The int and bool cases work the same way.
            Bind<float>(*model, p.name, _floats, [this](const std::string* name) {
                return engine::Delegate<void(const float&)>([this, name](const float& v) {
                    if (engine::Animator* a = _anim.Get()) a->SetFloat(*name, v);
                });
            });
            break;
        case Type::Int:
            Bind<int>(*model, p.name, _ints, [this](const std::string* name) {
                return engine::Delegate<void(const int&)>([this, name](const int& v) {
                    if (engine::Animator* a = _anim.Get()) a->SetInteger(*name, v);
                });
            });
            break;
        case Type::Bool:
            Bind<bool>(*model, p.name, _bools, [this](const std::string* name) {
                return engine::Delegate<void(const bool&)>([this, name](const bool& v) {
                    if (engine::Animator* a = _anim.Get()) a->SetBool(*name, v);
                });
            });
            break;
        case Type::Trigger:
            // Triggers and bool parameters both bind bool observables, but a separate map keeps
            // their counts apart.
            Bind<bool>(*model, p.name, _triggers, [this](const std::string* name) {
                return engine::Delegate<void(const bool&)>([this, name](const bool& v) {
                    engine::Animator* a = _anim.Get();
                    if (!a) return;
                    if (v)
                        a->SetTrigger(*name);
                    else
                        a->ResetTrigger(*name);
                });
            });
            break;
        }
    }
}

} // namespace game
