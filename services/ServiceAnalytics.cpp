#include "services/ServiceAnalytics.h"

#include "engine/platform/PublisherSdk.h"
#include "engine/reflect/Reflect.h"
#include "foundation/Helper.h"
#include "foundation/Locator.h"

GS_REGISTER_TYPE(game::ServiceAnalytics)
GS_REGISTER_TYPE(game::SdkAnalyticsProvider)

namespace game {

::game::Filter<AAnalyticsProvider>& AAnalyticsProvider::Filter() {
    static auto& filter = Locator::Filter<AAnalyticsProvider>();
    return filter;
}

void ServiceAnalytics::OnCreate() { Locator::Single<IAnalytics>().Attach(this); }
void ServiceAnalytics::OnDestroy() { Locator::Single<IAnalytics>().Detach(this); }

void ServiceAnalytics::QuestCompleted(int step, const std::string& title) {
    if (title.empty()) return;
    for (AAnalyticsProvider* p : AAnalyticsProvider::Filter()) p->QuestCompleted(step, title);
}

void ServiceAnalytics::NodeUpgrade(int level, const std::string& title) {
    if (title.empty()) return;
    for (AAnalyticsProvider* p : AAnalyticsProvider::Filter()) p->NodeUpgrade(level, title);
}

void ServiceAnalytics::AverageFPS(int value, const std::string& title) {
    for (AAnalyticsProvider* p : AAnalyticsProvider::Filter()) p->AverageFPS(value, title);
}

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
