/*
 * Hands its list of kinds, once at creation, to an unstack point on its own object or below, which
 * does the actual taking; if there is none, it reports the field and stays idle.
 */
#include "stacking/ModelStackableRecycler.h"

#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "stacking/StationUtil.h"
#include "stacking/UnstackPoint.h"

GS_REGISTER_TYPE(game::ModelStackableRecycler)

namespace game {

void ModelStackableRecycler::Describe(engine::TypeBuilder<ModelStackableRecycler>& t) {
    t.Field("recyclable", &ModelStackableRecycler::recyclable);
}

void ModelStackableRecycler::OnCreate() {
    _point = GetComponentInChildren<UnstackPoint>(true);
    if (UnstackPoint* point = _point.Get())
        point->Needs = recyclable;
    else
        StationUtil::ReportField(*this, "recyclable",
                                 "no UnstackPoint on its object or below; it takes nothing");
}

} // namespace game
