/*
 * Quest step that is done while the rope's current anchor is the given object's transform. An
 * unset rope or anchor counts as not done, and nothing is remembered between calls.
 */
#include "rope/QuestRopeConnectedTo.h"

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "rope/ModelNodedRope.h"

GS_REGISTER_TYPE(game::QuestRopeConnectedTo)

namespace game {

void QuestRopeConnectedTo::Describe(engine::TypeBuilder<QuestRopeConnectedTo>& t) {
    t.Base<AQuest>()
        .Field("rope", &QuestRopeConnectedTo::rope)
        .Field("anchor", &QuestRopeConnectedTo::anchor);
}

bool QuestRopeConnectedTo::Done() {
    const ModelNodedRope* r = rope.Get();
    const engine::Object* a = anchor.Get();
    return r && a && r->IsAttachedTo(a->GetTransform());
}

} // namespace game
