#include "quests/AQuestCount.h"

#include "engine/reflect/Reflect.h"

namespace game {

// Adds no fields to those of the base quest.
void AQuestCount::Describe(engine::TypeBuilder<AQuestCount>& t) { t.Base<AQuest>(); }

} // namespace game
