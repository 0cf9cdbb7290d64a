#pragma once

#include <string>

namespace game {

// The three analytics events the game reports.
class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual void QuestCompleted(int step, const std::string& title) = 0;
    virtual void NodeUpgrade(int level, const std::string& title) = 0;
    virtual void AverageFPS(int value, const std::string& title) = 0;
};

} // namespace game
