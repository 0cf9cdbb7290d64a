/*
 * Hands each event to the providers that AAnalyticsProvider::Filter() yields at the moment of the
 * call. An event that arrives while there are none is dropped, not queued. The component is
 * attached as IAnalytics from OnCreate until OnDestroy.
 */
#include "services/ServiceAnalytics.h"

#include "engine/reflect/Reflect.h"
#include "foundation/Locator.h"
#include "services/AAnalyticsProvider.h"

GS_REGISTER_TYPE(game::ServiceAnalytics)

namespace game {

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

// Unlike the two methods above, this one passes an empty title on.
void ServiceAnalytics::AverageFPS(int value, const std::string& title) {
    for (AAnalyticsProvider* p : AAnalyticsProvider::Filter()) p->AverageFPS(value, title);
}

} // namespace game
