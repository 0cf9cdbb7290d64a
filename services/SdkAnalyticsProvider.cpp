#include "services/SdkAnalyticsProvider.h"

#include "engine/platform/PublisherSdk.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"

GS_REGISTER_TYPE(game::SdkAnalyticsProvider)

namespace game {

void SdkAnalyticsProvider::QuestCompleted(int step, const std::string& title) {
    engine::PublisherSdk::Get().RecordDesignEvent(Helper::Format("QuestCompleted:{0}:{1}", title, step), 0.0f);
}

void SdkAnalyticsProvider::NodeUpgrade(int level, const std::string& title) {
    engine::PublisherSdk::Get().RecordDesignEvent(Helper::Format("NodeUpgraded:{0}:{1}", title, level), 0.0f);
}

void SdkAnalyticsProvider::AverageFPS(int value, const std::string& title) {
    engine::PublisherSdk::Get().RecordDesignEvent(Helper::Format("{0}:{1}", title, value), 0.0f);
}

} // namespace game
