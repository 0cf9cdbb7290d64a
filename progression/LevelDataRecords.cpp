#include "progression/LevelDataRecords.h"

// With the stacks' header present, item kinds read and write by name as well as by number.
#if __has_include("stacking/StackableId.h")
#include "stacking/StackableId.h"
#endif

namespace game {

void StackableEmitterLevelData::Describe(engine::TypeBuilder<StackableEmitterLevelData>& t) {
    t.Field("cooldown", &StackableEmitterLevelData::cooldown);
}

void StackableConverterLevelData::Describe(engine::TypeBuilder<StackableConverterLevelData>& t) {
    t.Field("targetId", &StackableConverterLevelData::targetId)
        .Field("conversionTime", &StackableConverterLevelData::conversionTime);
}

void ServicePointPartsLevelData::Describe(engine::TypeBuilder<ServicePointPartsLevelData>& t) {
    t.Field("costAddition", &ServicePointPartsLevelData::costAddition);
}

void ServicePointTubeLevelData::Describe(engine::TypeBuilder<ServicePointTubeLevelData>& t) {
    t.Field("wasteSpeed", &ServicePointTubeLevelData::wasteSpeed)
        .Field("workDuration", &ServicePointTubeLevelData::workDuration)
        .Field("costAddition", &ServicePointTubeLevelData::costAddition);
}

void ServicePointUnstackLevelData::Describe(engine::TypeBuilder<ServicePointUnstackLevelData>& t) {
    t.Field("unstackDuration", &ServicePointUnstackLevelData::unstackDuration);
}

void WinchLevelData::Describe(engine::TypeBuilder<WinchLevelData>& t) {
    t.Field("dragSpeed", &WinchLevelData::dragSpeed);
}

void WorkerSpawnerLevelData::Describe(engine::TypeBuilder<WorkerSpawnerLevelData>& t) {
    t.Field("amount", &WorkerSpawnerLevelData::amount);
}

} // namespace game
