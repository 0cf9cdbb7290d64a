#pragma once

#include <string>

#include "engine/core/Component.h"
#include "quests/IAnalytics.h"

namespace game {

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

} // namespace game
