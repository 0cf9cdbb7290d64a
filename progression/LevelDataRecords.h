#pragma once

#include <cstdint>
#include <vector>

#include "engine/reflect/Reflect.h"

namespace game {

// Item kinds, defined with the stacks (stacking/StackableId.h); only the records' codecs need
// the members (see the source file).
enum class StackableId : int32_t;

// The tuning record of a node level: levels[level - 1] for a level from 1 to the list's length,
// else the all-zero record (not built, or beyond the list).
template <class TLevelData>
TLevelData LevelRecord(const std::vector<TLevelData>& levels, int level) {
    if (level < 1 || level > int(levels.size())) return TLevelData{};
    return levels[size_t(level - 1)];
}

// Per-level tuning records of the stations (ALevelNodeContent<TLevelData>::levels). The
// all-zero record of each is what an unbuilt node reads.

struct StackableEmitterLevelData {
    float cooldown = 0.0f;
    friend bool operator==(const StackableEmitterLevelData&, const StackableEmitterLevelData&) = default;
    static void Describe(engine::TypeBuilder<StackableEmitterLevelData>& t);
};

struct StackableConverterLevelData {
    StackableId targetId{};
    float conversionTime = 0.0f;
    friend bool operator==(const StackableConverterLevelData&, const StackableConverterLevelData&) = default;
    static void Describe(engine::TypeBuilder<StackableConverterLevelData>& t);
};

struct ServicePointPartsLevelData {
    int costAddition = 0;
    friend bool operator==(const ServicePointPartsLevelData&, const ServicePointPartsLevelData&) = default;
    static void Describe(engine::TypeBuilder<ServicePointPartsLevelData>& t);
};

struct ServicePointTubeLevelData {
    float wasteSpeed = 0.0f;
    float workDuration = 0.0f;
    int costAddition = 0;
    friend bool operator==(const ServicePointTubeLevelData&, const ServicePointTubeLevelData&) = default;
    static void Describe(engine::TypeBuilder<ServicePointTubeLevelData>& t);
};

struct ServicePointUnstackLevelData {
    float unstackDuration = 0.0f;
    friend bool operator==(const ServicePointUnstackLevelData&,
                           const ServicePointUnstackLevelData&) = default;
    static void Describe(engine::TypeBuilder<ServicePointUnstackLevelData>& t);
};

struct WinchLevelData {
    int dragSpeed = 0;
    friend bool operator==(const WinchLevelData&, const WinchLevelData&) = default;
    static void Describe(engine::TypeBuilder<WinchLevelData>& t);
};

struct WorkerSpawnerLevelData {
    int amount = 0;
    friend bool operator==(const WorkerSpawnerLevelData&, const WorkerSpawnerLevelData&) = default;
    static void Describe(engine::TypeBuilder<WorkerSpawnerLevelData>& t);
};

} // namespace game
