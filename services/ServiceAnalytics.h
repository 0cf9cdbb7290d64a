#pragma once

#include "engine/core/Component.h"
#include "foundation/Filter.h"
#include "quests/IAnalytics.h"

namespace game {

// A receiver of analytics events. Enabled providers are in Filter (until destroyed).
class AAnalyticsProvider : public engine::Component {
public:
    static ::game::Filter<AAnalyticsProvider>& Filter();
    virtual void QuestCompleted(int step, const std::string& title) = 0;
    virtual void NodeUpgrade(int level, const std::string& title) = 0;
    virtual void AverageFPS(int value, const std::string& title) = 0;

protected:
    void OnEnable() override { Filter().Add(this); }
    void OnDestroy() override { Filter().Remove(this); }
};

// Fans every event out to the providers; quest and node events without a title are dropped.
class ServiceAnalytics : public engine::Component, public IAnalytics {
public:
    void QuestCompleted(int step, const std::string& title) override;
    void NodeUpgrade(int level, const std::string& title) override;
    void AverageFPS(int value, const std::string& title) override;

    static void Describe(engine::TypeBuilder<ServiceAnalytics>&) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

// Records each event as a design event of the publisher's SDK.
class SdkAnalyticsProvider : public AAnalyticsProvider {
public:
    void QuestCompleted(int step, const std::string& title) override;
    void NodeUpgrade(int level, const std::string& title) override;
    void AverageFPS(int value, const std::string& title) override;

    static void Describe(engine::TypeBuilder<SdkAnalyticsProvider>&) {}
};

} // namespace game
