#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Delegate.h"
#include "engine/core/Enum.h"

namespace engine {

class Object;
class World;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// A declared parameter of an animation controller, with its starting value.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;

    static void Describe(TypeBuilder<AnimatorParameter>& t);
};

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

// What the controller does while none of its renderers was visible in the last frame.
enum class AnimatorCullingMode { AlwaysAnimate, CullUpdateTransforms, CullCompletely };

// The procedural pose the renderer draws from the parameters.
//   None       parameters only; nothing moves
//   Character  a person: the whole body bobs and leans with the float "Speed" (0 stand .. 1 walk),
//              children named "LeftLeg"/"RightLeg" swing from their pivots, "LeftArm"/"RightArm"
//              swing opposite (held forward while the bool "IsHolding" is true, or pointed at a
//              hand IK goal by its weight), "Head" turns to the look-at position; any trigger
//              set makes a short hop.
enum class AnimatorPose { None, Character };

// An animation controller: named parameters, IK goals and a look-at target, read by the
// renderer's procedural poses. The animation update runs every frame in PreLateUpdate before
// "LateUpdate" (entry "Animators"): the pose advances, then the IK passes run, then the triggers
// it read are cleared.
class Animator : public Component {
public:
    // A copy keeps fields, parameter values and IK goals, but no IK passes (they belong to the
    // original's view models).

    // --- Editor fields ---
    std::vector<AnimatorParameter> parameters;
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;
    AnimatorPose pose = AnimatorPose::Character;
    // Playback rate of the pose.
    float speed = 1.0f;

    // --- Parameters ---
    // Setting or reading a parameter that is not declared with that type does nothing (reads the
    // type's zero) and logs a warning once per name.
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // A trigger stays set until the next animation update has read it.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // The declared parameters in declaration order (kind and name).
    const std::vector<AnimatorParameter>& Parameters() const { return parameters; }
    int ParameterCount() const { return int(parameters.size()); }
    bool HasParameter(std::string_view name, AnimatorParameterType type) const;
    // Declares a parameter (replacing one of the same name) and sets it to its default.
    void AddParameter(AnimatorParameter parameter);

    // --- Inverse kinematics; usually set from an IK pass ---
    // [in] position  world space [(x, y, z)]; [in] weight [Limits: 0..1]
    void SetIKPosition(AvatarIKGoal goal, const glm::vec3& position);
    void SetIKRotation(AvatarIKGoal goal, const glm::quat& rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    glm::vec3 GetIKPosition(AvatarIKGoal goal) const { return _ik[int(goal)].position; }
    glm::quat GetIKRotation(AvatarIKGoal goal) const { return _ik[int(goal)].rotation; }
    float GetIKPositionWeight(AvatarIKGoal goal) const { return _ik[int(goal)].positionWeight; }
    float GetIKRotationWeight(AvatarIKGoal goal) const { return _ik[int(goal)].rotationWeight; }
    void SetLookAtPosition(const glm::vec3& position) { _lookAt = position; }
    // [in] weight [Limits: 0..1]
    void SetLookAtWeight(float weight);
    glm::vec3 LookAtPosition() const { return _lookAt; }
    float LookAtWeight() const { return _lookAtWeight; }

    // IK passes run in every animation update, in the order added, after the pose advanced; set
    // IK goals there. Adding one already added does nothing.
    using IKPass = Delegate<void(Animator&)>;
    void AddIKPass(IKPass pass);
    void RemoveIKPass(IKPass pass);

    // --- Playback ---
    // Starts a named state (a door's "doorOpen"): CurrentState and StateTime follow it.
    void Play(std::string_view state);
    const std::string& CurrentState() const { return _state; }
    // Seconds of animation time in the current state.
    float StateTime() const { return _stateTime; }

    // --- For the renderer ---
    // Advances the pose by `deltaSeconds` of game time, runs the IK passes, clears read triggers.
    void UpdateAnimation(float deltaSeconds);
    // The correction that turns a part's world matrix into its posed one: posed = Pose * world.
    // `part` is the renderer's object, inside this controller's object tree.
    glm::mat4 PoseMatrix(const Object& part) const;
    // Told by the renderer after each frame: whether any part under this controller was drawn.
    void SetVisible(bool visible) { _visible = visible; }
    bool IsVisible() const { return _visible; }
    // Walk cycle phase in radians.
    float WalkPhase() const { return _walkPhase; }

    // Gives `world` its "Animators" entry, just before LateUpdate, if it has none yet (done by
    // the first controller enabled in it).
    static void Attach(World& world);
    static const ComponentRegistry<Animator>& All();
    static void Describe(TypeBuilder<Animator>& t);
    RegistrySlot& Slot() { return _slot; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct IKGoalState {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
    };

    int Find(std::string_view name, AnimatorParameterType type) const;
    // Find, and warn when missing.
    int Index(std::string_view name, AnimatorParameterType type) const;
    void SyncValues() const;
    void Warn(std::string_view name) const;
    float LimbAngle(const Object& limb, int role) const;

    mutable std::vector<Value> _values;
    mutable std::vector<std::string> _warned;
    IKGoalState _ik[4];
    glm::vec3 _lookAt{0.0f};
    float _lookAtWeight = 0.0f;
    struct IKPassList {
        std::vector<IKPass> items;
        IKPassList() = default;
        IKPassList(const IKPassList&) {}
        IKPassList& operator=(const IKPassList&) { return *this; }
    };
    IKPassList _ikPasses;
    std::vector<IKPass> _ikRunning; // the passes of the update in progress (memory kept)
    std::string _state;
    float _stateTime = 0.0f;
    float _walkPhase = 0.0f;
    float _walkAmount = 0.0f; // smoothed Speed
    float _hop = 0.0f;        // seconds left of a trigger hop
    bool _visible = true;
    RegistrySlot _slot;
};

} // namespace engine

GS_ENUM_TRAITS(engine::AnimatorParameterType, Float, Int, Bool, Trigger);
GS_ENUM_TRAITS(engine::AvatarIKGoal, LeftFoot, RightFoot, LeftHand, RightHand);
GS_ENUM_TRAITS(engine::AnimatorCullingMode, AlwaysAnimate, CullUpdateTransforms, CullCompletely);
GS_ENUM_TRAITS(engine::AnimatorPose, None, Character);
