// Scene fields of the animation controller.
#include "engine/anim/Animator.h"
#include "engine/reflect/Reflect.h"

GS_REGISTER_TYPE(engine::Animator)

namespace engine {

void AnimatorParameter::Describe(TypeBuilder<AnimatorParameter>& t) {
    t.Field("name", &AnimatorParameter::name)
        .Field("type", &AnimatorParameter::type)
        .Field("defaultFloat", &AnimatorParameter::defaultFloat)
        .Field("defaultInt", &AnimatorParameter::defaultInt)
        .Field("defaultBool", &AnimatorParameter::defaultBool);
}

// Only the public editor fields are described. IK goals, walk phase and the current state are left
// out, as are parameter values, which SyncValues fills from each parameter's defaults when it
// first meets an entry.
void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("parameters", &Animator::parameters)
        .Field("cullingMode", &Animator::cullingMode)
        .Field("pose", &Animator::pose)
        .Field("speed", &Animator::speed);
}

} // namespace engine
