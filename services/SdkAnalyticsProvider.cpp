/*
 * Turns each event into a colon-separated name and records it with the value 0, so the event's
 * number travels inside the name. Each method rebuilds the shared _name buffer just before
 * recording it.
 */
#include "services/SdkAnalyticsProvider.h"

#include "engine/platform/PublisherSdk.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"

GS_REGISTER_TYPE(game::SdkAnalyticsProvider)

namespace game {

void SdkAnalyticsProvider::QuestCompleted(int step, const std::string& title) {
    // The title goes before the number: step 3 of "Intro" gives "QuestCompleted:Intro:3".
    Helper::FormatInto(_name, "QuestCompleted:{0}:{1}", title, step);
    engine::PublisherSdk::Get().RecordDesignEvent(_name, 0.0f);
}

void SdkAnalyticsProvider::NodeUpgrade(int level, const std::string& title) {
    Helper::FormatInto(_name, "NodeUpgraded:{0}:{1}", title, level);
    engine::PublisherSdk::Get().RecordDesignEvent(_name, 0.0f);
}

void SdkAnalyticsProvider::AverageFPS(int value, const std::string& title) {
    Helper::FormatInto(_name, "{0}:{1}", title, value);
    engine::PublisherSdk::Get().RecordDesignEvent(_name, 0.0f);
}

} // namespace game
