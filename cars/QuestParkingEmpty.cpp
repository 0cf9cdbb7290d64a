/*
 * Reports a quest as done from the current state of a used spot, remembering nothing between
 * calls.
 */
#include "cars/QuestParkingEmpty.h"

#include "cars/ModelParkingPointUsed.h"
#include "engine/reflect/Reflect.h"

GS_REGISTER_TYPE(game::QuestParkingEmpty)

namespace game {

void QuestParkingEmpty::Describe(engine::TypeBuilder<QuestParkingEmpty>& t) {
    t.Base<AQuest>()
        .Field("parking", &QuestParkingEmpty::parking)
        .Field("invert", &QuestParkingEmpty::invert);
}

bool QuestParkingEmpty::Done() {
    ModelParkingPointUsed* spot = parking.Get();
    // The inequality flips the answer when invert is true. Without a spot the quest is not done,
    // whatever invert says.
    return spot && spot->IsEmpty() != invert;
}

} // namespace game
