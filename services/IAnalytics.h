#pragma once

#include <string>

namespace game {

// The analytics events the game reports.
class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    // The average frame rate, reported periodically by the frame-rate monitor.
    virtual void AverageFPS(int value, const std::string& title) = 0;
};

} // namespace game
