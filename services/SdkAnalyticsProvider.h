#pragma once

#include <string>

#include "services/AAnalyticsProvider.h"

namespace game {

// Records each event as a design event of the publisher's SDK.
class SdkAnalyticsProvider : public AAnalyticsProvider {
public:
    void QuestCompleted(int step, const std::string& title) override;
    void NodeUpgrade(int level, const std::string& title) override;
    void AverageFPS(int value, const std::string& title) override;

    static void Describe(engine::TypeBuilder<SdkAnalyticsProvider>&) {}

private:
    // Each event's name is built here, keeping the buffer from one event to the next.
    std::string _name;
};

} // namespace game
