/*
 * Holds the two paths of a tow-truck route and tells whether both are alive; the first failed
 * check also reports the gap.
 */
#include "cars/TowTruckPaths.h"

#include "engine/reflect/Reflect.h"
#include "engine/spline/SplinePath.h"
#include "stacking/StationUtil.h"

GS_REGISTER_TYPE(game::TowTruckPaths)

namespace game {

void TowTruckPaths::Describe(engine::TypeBuilder<TowTruckPaths>& t) {
    t.Field("splineEnter", &TowTruckPaths::splineEnter).Field("splineExit", &TowTruckPaths::splineExit);
}

bool TowTruckPaths::Check() {
    if (splineEnter.IsAlive() && splineExit.IsAlive()) return true;
    if (!_reported) {
        _reported = true;
        // One field is named per report: with both missing, it is splineEnter.
        StationUtil::ReportField(*this, splineEnter.IsAlive() ? "splineExit" : "splineEnter",
                                 "not set; no tow truck drives this route");
    }
    return false;
}

} // namespace game
