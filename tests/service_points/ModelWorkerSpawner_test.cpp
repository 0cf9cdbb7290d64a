/*
 * Runs a worker spawner on the same object as a level node and checks how many workers each
 * upgrade leaves alive. A scene is loaded from JSON text, the node is upgraded, and the spawner
 * hires from a template that the fixture registers beforehand. Workers are counted in two ways,
 * through the spawner's own references and through the filter of workers, so that leftovers from
 * an unloaded level would show.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/prefs/Prefs.h"
#include "progression/ModelLevelNode.h"
#include "service_points/ModelWorkerSpawner.h"
#include "tests/common/LogCapture.h"
#include "tests/progression/ProgressionFixture.h"
#include "tests/service_points/WorkerFixture.h"

using namespace game;

namespace {

// A node of three free steps hiring 1, 3 and then 2 (fewer) workers.
constexpr const char* kHiringNode = R"({"objects": [{"name": "Crew", "position": [4, 0, 4], "components": [
    {"ModelLevelNode": {"id": "crew", "upgrades": [{"cost": []}, {"cost": []}, {"cost": []}]}},
    {"ModelWorkerSpawner": {"prefab": {"template": "templates/workers/TestWorker"},
                            "levels": [{"amount": 1}, {"amount": 3}, {"amount": 2}]}}]}]})";

class WorkerSpawnerTest : public progression_test::ProgressionTest {
protected:
    WorkerSpawnerTest() {
        // Registered in the constructor, so the template is in place before a test body loads a
        // scene that names it.
        engine::AssetDatabase::Get().LoadTemplateText(
            "templates/workers/TestWorker",
            R"({"name": "TestWorker", "components": [{"NavAgent": {"speed": 4}}, {"TestWorker": {}}]})");
    }
    ModelWorkerSpawner& Spawner() { return Get<ModelWorkerSpawner>("Crew"); }
    // Counts live references instead of the list's length, so an entry whose worker is gone does
    // not pass for a hired one.
    static int Alive(const ModelWorkerSpawner& s) {
        int n = 0;
        for (const auto& w : s.Workers())
            n += w.IsAlive() ? 1 : 0;
        return n;
    }
};

TEST_F(WorkerSpawnerTest, HiresUpToEachLevelsAmountAndNeverLetsOneGo) {
    Load(kHiringNode);
    ModelWorkerSpawner& spawner = Spawner();
    auto& node = Get<ModelLevelNode>("Crew");
    EXPECT_EQ(Alive(spawner), 0); // not built
    node.Upgrade();
    EXPECT_EQ(Alive(spawner), 1);
    node.Upgrade();
    EXPECT_EQ(Alive(spawner), 3); // two more
    node.Upgrade();
    EXPECT_EQ(Alive(spawner), 3); // a lower amount lets no one go
    EXPECT_EQ(ModelWorker::Filter().Count(), 3);
    // Near the spawner, on the ground.
    for (const auto& w : spawner.Workers()) {
        const glm::vec3 p = w->GetTransform().Position();
        // The 4s are the node's x and z from kHiringNode; only ground distance counts here, as
        // height is checked below.
        EXPECT_LE(glm::length(glm::vec2(p.x - 4, p.z - 4)), 1.0f);
        EXPECT_FLOAT_EQ(p.y, 0.0f);
    }
}

TEST_F(WorkerSpawnerTest, ReloadOfTheStoreHiresTheStoredLevelsAmountAtOnce) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/gs-workers-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string file = std::string(dir) + "/prefs.db";
    ASSERT_TRUE(engine::Prefs::Get().Open(file));
    Load(kHiringNode);
    Get<ModelLevelNode>("Crew").Upgrade();
    Get<ModelLevelNode>("Crew").Upgrade();
    world().Step(); // committed at the end of the frame

    // The store is emptied while the file is closed and then opened again, so the level found
    // after the reload has to come from the file.
    engine::Prefs::Get().Close();
    engine::Prefs::Get().DeleteAll();
    ASSERT_TRUE(engine::Prefs::Get().Open(file));
    world().UnloadScene(*Find("Crew").GetScene());
    world().Step();
    EXPECT_EQ(ModelWorker::Filter().Count(), 0); // the level's workers went with it
    Load(kHiringNode);
    // No Upgrade follows this load: two stored upgrades select the second entry, whose amount is
    // 3. Had the old workers stayed, the filter below would count 6.
    EXPECT_EQ(Alive(Spawner()), 3);
    EXPECT_EQ(ModelWorker::Filter().Count(), 3);

    engine::Prefs::Get().Close();
    engine::Prefs::Get().DeleteAll();
    std::filesystem::remove_all(dir);
}

TEST_F(WorkerSpawnerTest, DestroyedSpawnerTakesItsWorkersWithIt) {
    Load(kHiringNode);
    Get<ModelLevelNode>("Crew").Upgrade();
    // Taken before the destroy, because the spawner and its list can't be asked afterwards.
    engine::Ref<ModelWorker> worker = Spawner().Workers().front();
    world().Destroy(Find("Crew"));
    world().Step();
    EXPECT_FALSE(worker.IsAlive());
}

TEST_F(WorkerSpawnerTest, WithoutATemplateItSaysSoOnceAndHiresNoOne) {
    // Capturing starts before the load, so an error logged while loading is counted too.
    engine::testing::LogCapture log;
    Load(R"({"objects": [{"name": "Crew", "components": [
        {"ModelLevelNode": {"id": "crew", "upgrades": [{"cost": []}, {"cost": []}]}},
        {"ModelWorkerSpawner": {"levels": [{"amount": 1}, {"amount": 2}]}}]}]})");
    Get<ModelLevelNode>("Crew").Upgrade();
    Get<ModelLevelNode>("Crew").Upgrade();
    EXPECT_EQ(ModelWorker::Filter().Count(), 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "prefab: not set"), 1);
}

} // namespace
