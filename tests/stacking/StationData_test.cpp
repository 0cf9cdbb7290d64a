// Stations as a level file sets them up, a faulty one among them: each fault is reported once,
// naming the station and its field, and the rest of the level plays.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "stacking/ModelStackableConverter.h"
#include "stacking/ModelStackableEmitter.h"
#include "tests/common/LogCapture.h"
#include "tests/stacking/StationsFixture.h"

namespace {

using game::testing::StationsTest;
using enum game::StackableId;

// A node per station, built from the start; every station's stand is at the origin.
constexpr const char* kScene = R"({"objects": [
  {"name": "Rack", "components": [{"ModelLevelNode": {"id": "rack", "initialLevel": 1}}], "children": [
    {"name": "Dispenser", "components": [{"ModelStackableEmitter": {"stackableId": "Fuel", "radius": 4, "levels": [{"cooldown": 0.2}]}}]}]},
  {"name": "WaterTap", "components": [{"ModelLevelNode": {"id": "tap", "initialLevel": 1}}], "children": [
    {"name": "Dispenser", "components": [{"ModelStackableEmitter": {"stackableId": "Water", "radius": 4, "levels": [{"cooldown": 0.2}]}}]}]},
  {"name": "OilCan", "components": [{"ModelLevelNode": {"id": "oil", "initialLevel": 1}}], "children": [
    {"name": "Dispenser", "components": [{"ModelStackableEmitter": {"stackableId": "Paint", "radius": 4}}]}]},
  {"name": "Mixer", "components": [{"ModelLevelNode": {"id": "mixer", "initialLevel": 1}}], "children": [
    {"name": "Drum", "components": [{"ModelStackableConverter": {"sourceId": "Fuel", "radius": 2, "levels": [{"conversionTime": 1}]}}]}]}
]})";

class StationData : public StationsTest {};

TEST_F(StationData, FaultyStationsAreReportedByObjectAndFieldAndTheLevelPlays) {
    Kind(Fuel);
    Kind(Paint);
    engine::testing::LogCapture log;
    engine::Scene& scene = world().CreateScene("Level", "Scenes/StationFaults", 3);
    engine::AssetDatabase::Get().LoadSceneText("faults.json", kScene, scene);
    game::testing::CarryingPlayer& player = MakePlayer(glm::vec3(0.5f, 0, 0), 6);
    StepSeconds(5.0);

    std::vector<std::string> errors = log.Texts(engine::LogLevel::Error);
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "ModelStackableConverter on 'Mixer/Drum': levels[0].targetId: 0 is not an item kind; it "
                  "converts nothing",
                  "ModelStackableEmitter on 'OilCan/Dispenser': levels: no record for node level 1; it hands "
                  "out with no wait",
                  "ModelStackableEmitter on 'WaterTap/Dispenser': stackableId: the stackable database has no "
                  "entry for Water; it hands out nothing",
              }));
    // The sound rack fills the player with fuel (the faulty paint emitter gets its turn when the
    // stack is empty, then the kind rule keeps one kind); the mixer takes none of it.
    EXPECT_EQ(player.Stack().Count(), 6);
    EXPECT_EQ(Active(Fuel) + Active(Paint), 6) << "nothing lies about";
    for (game::ModelStackableConverter* mixer : game::ModelStackableConverter::Filter().Items())
        EXPECT_EQ(mixer->QueueCount.Value(), 0);
}

} // namespace
