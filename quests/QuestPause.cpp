/*
 * Holds the quest list for a set time, counted up in Done.
 */
#include "quests/QuestPause.h"

#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"

GS_REGISTER_TYPE(game::QuestPause)

namespace game {

void QuestPause::Describe(engine::TypeBuilder<QuestPause>& t) {
    t.Base<AQuest>().Field("Pause", &QuestPause::Pause).AtLeast(0);
}

void QuestPause::Enter() {
    AQuest::Enter();
    // Reset here so that a pause entered again waits its full time.
    _timer = 0.0f;
}

bool QuestPause::Done() {
    _timer += engine::Time::Get().DeltaTime();
    return _timer >= Pause;
}

} // namespace game
