/*
 * Supplies the behaviour quests share: their authored fields, the pointer target, the camera
 * lookup and the log lines on entering and leaving. Derived quests add the test for being done and
 * may replace the rest.
 */
#include "quests/AQuest.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/reflect/Reflect.h"
#include "foundation/LoopUtil.h"
#include "player/CameraState.h"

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

CameraState* AQuest::Camera() const {
    // The member is mutable so that this const getter can keep what it finds.
    if (!_camera.IsSet()) _camera = GetComponent<CameraState>();
    return _camera.Get();
}

engine::Object* AQuest::GuidePointer() {
    if (engine::Object* p = pointerTarget.Get()) return p;
    // Goes through the virtual GuideTargets, so a goal that a derived quest names for an empty
    // list is pointed at too. Dead references are skipped.
    for (const engine::Ref<engine::Object>& t : GuideTargets())
        if (engine::Object* o = t.Get()) return o;
    return nullptr;
}

void AQuest::Enter() { engine::LogInfo("QuestQueue Enter " + ClassName()); }

void AQuest::Exit() { engine::LogInfo("QuestQueue Exit " + ClassName()); }

} // namespace game
