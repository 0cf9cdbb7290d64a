#include "quests/AQuest.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "foundation/LoopUtil.h"
#include "player/CameraState.h"

GS_REGISTER_TYPE(game::QuestPause)

namespace game {

void AQuest::Describe(engine::TypeBuilder<AQuest>& t) {
    t.Field("showWindow", &AQuest::showWindow)
        .Field("message", &AQuest::message)
        .Field("icon", &AQuest::icon)
        .Field("arrowTargets", &AQuest::arrowTargets)
        .Field("autoClaim", &AQuest::autoClaim)
        .Field("pointerTarget", &AQuest::pointerTarget)
        .Field("analyticsName", &AQuest::analyticsName);
}

void AQuestCount::Describe(engine::TypeBuilder<AQuestCount>& t) { t.Base<AQuest>(); }

void AQuest::OnCreate() { _camera = GetComponent<CameraState>(); }

CameraState* AQuest::Camera() const { return _camera.Get(); }

void AQuest::Enter() { engine::LogInfo("QuestQueue Enter " + ClassName()); }

void AQuest::Exit() { engine::LogInfo("QuestQueue Exit " + ClassName()); }

void QuestPause::Describe(engine::TypeBuilder<QuestPause>& t) {
    t.Base<AQuest>().Field("Pause", &QuestPause::Pause).AtLeast(0);
}

void QuestPause::Enter() {
    AQuest::Enter();
    _timer = 0.0f;
}

bool QuestPause::Done() {
    _timer += engine::Time::Get().DeltaTime();
    return _timer >= Pause;
}

} // namespace game
