/*
 * Drives a procedural walking figure from named parameters. Once per frame a hook in the world
 * copies the registry and calls UpdateAnimation on the active controllers, which eases the walk
 * amount, advances the phase, runs the IK passes and turns set triggers into a hop. PoseMatrix
 * reads that state without changing it and builds a world-space correction for one part. Parameter
 * values sit in a list parallel to the declared parameters, so an index from Find needs SyncValues
 * or a size check before it is used there.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/ScopedHook.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {

ComponentRegistry<Animator>& Registry() {
    static ComponentRegistry<Animator> r;
    return r;
}

constexpr float kPi = 3.14159265358979f;
constexpr float kHopSeconds = 0.35f;
// Full left-right cycles per second: one turn of the phase takes about 0.59 s.
constexpr float kStepsPerSecond = 1.7f;

// Unscoped so that a Role converts to the plain int LimbAngle takes.
enum Role { None, LeftLeg, RightLeg, LeftArm, RightArm, Head };

Role RoleOf(const std::string& name) {
    if (name == "LeftLeg") return LeftLeg;
    if (name == "RightLeg") return RightLeg;
    if (name == "LeftArm") return LeftArm;
    if (name == "RightArm") return RightArm;
    if (name == "Head") return Head;
    return None;
}

// Matrix calls apply right to left: the pivot moves to the origin, the rotation happens there,
// then it moves back, so the pivot itself stays put.
glm::mat4 RotateAround(const glm::vec3& pivot, const glm::vec3& axis, float radians) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), pivot);
    m = glm::rotate(m, radians, axis);
    return glm::translate(m, -pivot);
}

std::vector<Animator*>& Snapshot() {
    static std::vector<Animator*> s;
    return s;
}

} // namespace

const ComponentRegistry<Animator>& Animator::All() {
    return Registry();
}

// Name and type must both match, so a Bool "Speed" is not found as a Float. Neither syncs values
// nor warns.
int Animator::Find(std::string_view name, AnimatorParameterType type) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].type == type && parameters[i].name == name) return int(i);
    return -1;
}

// Pairs values with parameters by index alone. Code that edits the public list directly has to
// keep the order of existing entries, or values end up under other names.
void Animator::SyncValues() const {
    // Parameters are editor data and may grow after creation: new ones start at their defaults.
    while (_values.size() < parameters.size()) {
        const AnimatorParameter& p = parameters[_values.size()];
        _values.push_back(Value{p.defaultFloat, p.defaultInt, p.defaultBool});
    }
    if (_values.size() > parameters.size()) _values.resize(parameters.size());
}

// The name alone is remembered, so a second request with another type stays silent too.
void Animator::Warn(std::string_view name) const {
    if (std::find(_warned.begin(), _warned.end(), name) != _warned.end()) return;
    _warned.emplace_back(name);
    LogWarning("Animator on '" + GetObject().Name() + "': parameter '" + std::string(name) +
               "' does not exist");
}

bool Animator::HasParameter(std::string_view name, AnimatorParameterType type) const {
    return Find(name, type) >= 0;
}

void Animator::AddParameter(AnimatorParameter parameter) {
    // Brings both lists to equal length first, so that index i is valid below and the two appends
    // land at the same index.
    SyncValues();
    // Read before the parameter is moved from.
    const Value v{parameter.defaultFloat, parameter.defaultInt, parameter.defaultBool};
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameter.name) {
            parameters[i] = std::move(parameter);
            _values[i] = v;
            return;
        }
    parameters.push_back(std::move(parameter));
    _values.push_back(v);
}

int Animator::Index(std::string_view name, AnimatorParameterType type) const {
    SyncValues();
    const int i = Find(name, type);
    if (i < 0) Warn(name);
    return i;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (const int i = Index(name, AnimatorParameterType::Float); i >= 0) _values[size_t(i)].f = value;
}
float Animator::GetFloat(std::string_view name) const {
    const int i = Index(name, AnimatorParameterType::Float);
    return i >= 0 ? _values[size_t(i)].f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (const int i = Index(name, AnimatorParameterType::Int); i >= 0) _values[size_t(i)].i = value;
}
int Animator::GetInteger(std::string_view name) const {
    const int i = Index(name, AnimatorParameterType::Int);
    return i >= 0 ? _values[size_t(i)].i : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (const int i = Index(name, AnimatorParameterType::Bool); i >= 0) _values[size_t(i)].b = value;
}
bool Animator::GetBool(std::string_view name) const {
    const int i = Index(name, AnimatorParameterType::Bool);
    return i >= 0 && _values[size_t(i)].b;
}
// Triggers share the bool slot, so one declared with defaultBool true starts out set.
void Animator::SetTrigger(std::string_view name) {
    if (const int i = Index(name, AnimatorParameterType::Trigger); i >= 0) _values[size_t(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (const int i = Index(name, AnimatorParameterType::Trigger); i >= 0) _values[size_t(i)].b = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
    const int i = Index(name, AnimatorParameterType::Trigger);
    return i >= 0 && _values[size_t(i)].b;
}

void Animator::SetIKPosition(AvatarIKGoal goal, const glm::vec3& position) {
    _ik[int(goal)].position = position;
}
void Animator::SetIKRotation(AvatarIKGoal goal, const glm::quat& rotation) {
    _ik[int(goal)].rotation = rotation;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    _ik[int(goal)].positionWeight = std::clamp(weight, 0.0f, 1.0f);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    _ik[int(goal)].rotationWeight = std::clamp(weight, 0.0f, 1.0f);
}
void Animator::SetLookAtWeight(float weight) {
    _lookAtWeight = std::clamp(weight, 0.0f, 1.0f);
}

void Animator::AddIKPass(IKPass pass) {
    auto& v = _ikPasses.items;
    // An empty delegate is dropped here, because the update calls the passes without checking
    // them.
    if (pass && std::find(v.begin(), v.end(), pass) == v.end()) v.push_back(pass);
}

void Animator::RemoveIKPass(IKPass pass) {
    auto& v = _ikPasses.items;
    if (auto it = std::find(v.begin(), v.end(), pass); it != v.end()) v.erase(it);
}

void Animator::Play(std::string_view state) {
    _state = std::string(state);
    _stateTime = 0.0f;
}

void Animator::UpdateAnimation(float dt) {
    SyncValues();
    // A culled controller keeps its triggers set and its clocks still until it is visible again.
    if (cullingMode == AnimatorCullingMode::CullCompletely && !_visible) return;
    // A negative speed freezes the animation instead of running it backwards.
    const float step = std::max(0.0f, dt * speed);
    _stateTime += step;

    // Find rather than Index: a controller without "Speed" just stands, with no warning.
    const int speedIndex = Find("Speed", AnimatorParameterType::Float);
    const float target = speedIndex >= 0 ? std::clamp(_values[size_t(speedIndex)].f, 0.0f, 1.0f) : 0.0f;
    // Moves a share of the remaining gap: a step of 0.025 s closes 20% of it, and from 0.125 s on
    // the cap lands exactly on the target instead of overshooting.
    const float blend = std::min(1.0f, step * 8.0f);
    _walkAmount += (target - _walkAmount) * blend;
    // Easing only approaches zero, so the tail is cut off; otherwise the phase below would keep
    // advancing while standing.
    if (_walkAmount < 1e-3f && target == 0.0f) _walkAmount = 0.0f;
    _walkPhase = std::fmod(_walkPhase + step * 2.0f * kPi * kStepsPerSecond * (_walkAmount > 0 ? 1.0f : 0.0f),
                           2.0f * kPi);
    _hop = std::max(0.0f, _hop - step);

    // Run from a copy: a pass may add or remove passes.
    _ikRunning = _ikPasses.items;
    for (const IKPass& pass : _ikRunning)
        pass(*this);

    // Runs after the passes, so they can still see the triggers. The hop was already counted down
    // above, so a new one begins at its full length, and a trigger during a hop restarts it.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].type == AnimatorParameterType::Trigger && _values[i].b) {
            _values[i].b = false;
            _hop = kHopSeconds;
        }
}

// Negative angles swing a limb forward. At full walk with the sine at 1, the left leg is at -32
// degrees, the right leg at 32, the left arm at 26 and the right arm at -26.
float Animator::LimbAngle(const Object& limb, int role) const {
    const Transform& root = GetObject().GetTransform();
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 fwd = root.Forward();
    const float w = _walkAmount;
    const float s = std::sin(_walkPhase);
    float angle = 0.0f;
    AvatarIKGoal goal = AvatarIKGoal::LeftHand;
    switch (role) {
    case LeftLeg:
        angle = -s * glm::radians(32.0f) * w;
        goal = AvatarIKGoal::LeftFoot;
        break;
    case RightLeg:
        angle = s * glm::radians(32.0f) * w;
        goal = AvatarIKGoal::RightFoot;
        break;
    case LeftArm:
    case RightArm: {
        const int h = Find("IsHolding", AnimatorParameterType::Bool);
        // The size check is needed because posing does not sync: a parameter just added to the
        // list may have no value yet.
        const bool holding = h >= 0 && size_t(h) < _values.size() && _values[size_t(h)].b;
        if (holding)
            angle = -glm::radians(80.0f);
        else
            angle = (role == LeftArm ? s : -s) * glm::radians(26.0f) * w;
        goal = role == LeftArm ? AvatarIKGoal::LeftHand : AvatarIKGoal::RightHand;
        break;
    }
    default:
        return 0.0f;
    }
    const IKGoalState& ik = _ik[int(goal)];
    if (ik.positionWeight > 0.0f) {
        // Swing the limb (hanging down from its pivot) in the body's forward plane to point at
        // the goal.
        const glm::vec3 d = ik.position - limb.GetTransform().Position();
        // Zero for a goal straight below the pivot and -90 degrees for one level ahead; any
        // sideways offset is ignored. From a swing of 0, weight 0.5 towards a level goal gives -45
        // degrees.
        const float ikAngle = -std::atan2(glm::dot(d, fwd), glm::dot(d, -up));
        angle += (ikAngle - angle) * ik.positionWeight;
    }
    return angle;
}

// Pivots are unposed world positions, so the innermost limb must rotate first and its parents
// afterwards. Multiplying on the right from the outermost limb inwards gives that order, with lean
// and lift applied last.
glm::mat4 Animator::PoseMatrix(const Object& part) const {
    if (pose == AnimatorPose::None) return glm::mat4(1.0f);
    const Object& rootObject = GetObject();
    const Transform& root = rootObject.GetTransform();
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 right = root.Right();
    const glm::vec3 rootPos = root.Position();

    const float w = _walkAmount;
    // The absolute sine bobs twice per cycle, once for each step.
    float lift = std::fabs(std::sin(_walkPhase)) * 0.07f * w;
    // An arc over the hop time: with 0.175 s left the sine is 1 and the rise is 0.25; it is zero
    // at both ends.
    if (_hop > 0.0f) lift += std::sin(kPi * (1.0f - _hop / kHopSeconds)) * 0.25f;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), up * lift);
    if (w > 0.0f) m = m * RotateAround(rootPos, right, glm::radians(7.0f) * w);

    // Limbs between the part and the root, outermost first.
    const Object* chain[16];
    int n = 0;
    // Collects the part first and its ancestors after it, stopping below the root or at 16 levels.
    for (const Object* o = &part; o && o != &rootObject && n < 16; o = o->Parent())
        chain[n++] = o;
    for (int k = n - 1; k >= 0; --k) {
        const Object& limb = *chain[k];
        const Role role = RoleOf(limb.Name());
        if (role == None) continue;
        const glm::vec3 pivot = limb.GetTransform().Position();
        if (role == Head) {
            if (_lookAtWeight <= 0.0f) continue;
            glm::vec3 to = _lookAt - pivot;
            to.y = 0.0f;
            glm::vec3 fwd = root.Forward();
            fwd.y = 0.0f;
            // A target right above or below the head has no horizontal direction, and normalizing
            // it would divide by nearly zero.
            if (glm::dot(to, to) < 1e-6f || glm::dot(fwd, fwd) < 1e-6f) continue;
            to = glm::normalize(to);
            fwd = glm::normalize(fwd);
            // The cross product gives the sine and the dot product the cosine, so the yaw is
            // signed and covers the full turn.
            float yaw = std::atan2(glm::dot(glm::cross(fwd, to), up), glm::dot(fwd, to));
            // The limit comes before the weight: a target 120 degrees away at weight 0.5 turns the
            // head 35 degrees.
            yaw = std::clamp(yaw, -glm::radians(70.0f), glm::radians(70.0f)) * _lookAtWeight;
            m = m * RotateAround(pivot, up, yaw);
            continue;
        }
        const float angle = LimbAngle(limb, role);
        if (angle != 0.0f) m = m * RotateAround(pivot, right, angle);
    }
    return m;
}

void Animator::OnEnable() {
    Registry().Add(*this);
    Attach(GetWorld());
}

void Animator::OnDisable() {
    Registry().Remove(*this);
}

namespace {
// The "Animators" entry of one World, just before LateUpdate.
struct AnimatorFrame {
    explicit AnimatorFrame(World& world)
        : hook(world, world.AddHook(
                          Phase::PreLateUpdate, "Animators", [] { Run(); }, HookPlace::Before,
                          world.Entry(WorldEntry::LateUpdate))) {}
    static void Run() {
        auto& snapshot = Snapshot();
        // An IK pass may enable or disable controllers, which changes the registry, so the loop
        // walks a copy and checks each one just before updating it. The static vector keeps its
        // memory between frames.
        snapshot = Registry().Items();
        const float dt = Time::Get().DeltaTime();
        for (Animator* a : snapshot)
            if (a->IsActiveAndEnabled()) a->UpdateAnimation(dt);
    }
    ScopedHook hook;
};
} // namespace

void Animator::Attach(World& world) {
    world.System<AnimatorFrame>();
}

} // namespace engine
