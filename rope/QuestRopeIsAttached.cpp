/*
 * Reads the rope's state afresh on every check and keeps no result.
 */
#include "rope/QuestRopeIsAttached.h"

#include "engine/reflect/Reflect.h"
#include "rope/ModelNodedRope.h"

GS_REGISTER_TYPE(game::QuestRopeIsAttached)

namespace game {

void QuestRopeIsAttached::Describe(engine::TypeBuilder<QuestRopeIsAttached>& t) {
    t.Base<AQuest>().Field("rope", &QuestRopeIsAttached::rope).Field("invert", &QuestRopeIsAttached::invert);
}

bool QuestRopeIsAttached::Done() {
    const ModelNodedRope* r = rope.Get();
    // A missing rope is never done, even with `invert`; a stowed one with `invert` gives false !=
    // true, so done.
    return r && r->IsAttached() != invert;
}

} // namespace game
