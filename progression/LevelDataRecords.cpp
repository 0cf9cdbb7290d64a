/*
 * Registers the per-level tuning records with the reflection layer, field by field, under the
 * names that data uses for them. The records carry no logic; LevelRecord in the header picks one
 * by level. Limits are chained: AtLeast applies to the field named just before it, so a new field
 * put between a Field and its AtLeast would take over that limit. The quoted names are the
 * contract with stored data, so renaming one cuts existing data off from its member.
 */
#include "progression/LevelDataRecords.h"

// With the stacks' header present, item kinds read and write by name as well as by number.
#if __has_include("stacking/StackableId.h")
#include "stacking/StackableId.h"
#endif

namespace game {

void StackableEmitterLevelData::Describe(engine::TypeBuilder<StackableEmitterLevelData>& t) {
    t.Field("cooldown", &StackableEmitterLevelData::cooldown).AtLeast(0);
}

void StackableConverterLevelData::Describe(engine::TypeBuilder<StackableConverterLevelData>& t) {
    // The kind is an enum and gets no lower limit; AtLeast(0) here belongs to conversionTime.
    t.Field("targetId", &StackableConverterLevelData::targetId)
        .Field("conversionTime", &StackableConverterLevelData::conversionTime)
        .AtLeast(0);
}

void ServicePointPartsLevelData::Describe(engine::TypeBuilder<ServicePointPartsLevelData>& t) {
    t.Field("costAddition", &ServicePointPartsLevelData::costAddition).AtLeast(0);
}

void ServicePointTubeLevelData::Describe(engine::TypeBuilder<ServicePointTubeLevelData>& t) {
    t.Field("wasteSpeed", &ServicePointTubeLevelData::wasteSpeed)
        .AtLeast(0)
        .Field("workDuration", &ServicePointTubeLevelData::workDuration)
        .AtLeast(0)
        .Field("costAddition", &ServicePointTubeLevelData::costAddition)
        .AtLeast(0);
}

void ServicePointUnstackLevelData::Describe(engine::TypeBuilder<ServicePointUnstackLevelData>& t) {
    t.Field("unstackDuration", &ServicePointUnstackLevelData::unstackDuration).AtLeast(0);
}

void WinchLevelData::Describe(engine::TypeBuilder<WinchLevelData>& t) {
    t.Field("dragSpeed", &WinchLevelData::dragSpeed).AtLeast(0);
}

void WorkerSpawnerLevelData::Describe(engine::TypeBuilder<WorkerSpawnerLevelData>& t) {
    t.Field("amount", &WorkerSpawnerLevelData::amount).AtLeast(0);
}

} // namespace game
