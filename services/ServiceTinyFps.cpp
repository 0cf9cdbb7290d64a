/*
 * Either displays a smoothed frame rate or reports the rate to analytics. Both callbacks are
 * enabled in both modes, and logMode decides which of them returns at once.
 */
#include "services/ServiceTinyFps.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"
#include "foundation/Locator.h"
#include "foundation/LoopUtil.h"
#include "loot/ILootableBalance.h"
#include "loot/LootableDefinition.h"
#include "quests/IAnalytics.h"

GS_REGISTER_TYPE(game::ServiceTinyFps)

namespace game {

ServiceTinyFps::ServiceTinyFps() {
    EnableTicks(engine::Tick::Update | engine::Tick::Gui);
}

void ServiceTinyFps::Describe(engine::TypeBuilder<ServiceTinyFps>& t) {
    t.Base<ModelBehaviour>()
        .Field("position", &ServiceTinyFps::position)
        .Field("grad", &ServiceTinyFps::grad)
        .Field("type", &ServiceTinyFps::type)
        .Field("logMode", &ServiceTinyFps::logMode)
        .Field("timerTick", &ServiceTinyFps::timerTick)
        .AtLeast(0)
        .Field("timer", &ServiceTinyFps::timer)
        .AtLeast(0)
        .Member("Label", &ServiceTinyFps::Label)
        .Member("LabelColor", &ServiceTinyFps::LabelColor)
        .Method<&ServiceTinyFps::BtnCounter>("BtnCounter");
}

std::string ServiceTinyFps::FormatFps(float fps) {
    char text[32];
    std::snprintf(text, sizeof text, "%02ld", std::lround(fps));
    return text;
}

void ServiceTinyFps::OnGui() {
    if (logMode) return;
    // Each pass moves a tenth of the way to the new reading: from 60, a reading of 30 gives 57.
    // The average starts at 0, so the label climbs at first, showing "06" after one pass at 60.
    _fps = 0.1f * LoopUtil::Fps() + 0.9f * _fps;
    // 45 fps evaluates the gradient at 0.5; rates under 30 give a negative position.
    LabelColor.SetValue(grad.Evaluate(_fps / 30.0f - 1.0f));
    Label.SetValue(FormatFps(_fps));
}

void ServiceTinyFps::BtnCounter(SignalClick) {
    if (!type) return;
    if (ILootableBalance* balance = Locator::Resolve<ILootableBalance>()) balance->Receive(*type, Grant);
}

void ServiceTinyFps::OnUpdate() {
    if (!logMode) return;
    if (timer > timerTick) {
        if (IAnalytics* analytics = Locator::Resolve<IAnalytics>())
            analytics->AverageFPS(static_cast<int>(std::ceil(LoopUtil::Fps())), "AverageFPS");
        // The count restarts even when no analytics service was there to take the report, and time
        // beyond timerTick is not carried over.
        timer = 0.0f;
    } else {
        timer += engine::Time::Get().DeltaTime();
    }
}

} // namespace game
