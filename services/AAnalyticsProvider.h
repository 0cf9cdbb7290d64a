#pragma once

#include <string>

#include "engine/core/Component.h"
#include "foundation/Filter.h"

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

} // namespace game
