/*
 * Looks the providers' filter up once and reuses that reference afterwards.
 */
#include "services/AAnalyticsProvider.h"

#include "foundation/Locator.h"

namespace game {

::game::Filter<AAnalyticsProvider>& AAnalyticsProvider::Filter() {
    static auto& filter = Locator::Filter<AAnalyticsProvider>();
    return filter;
}

} // namespace game
