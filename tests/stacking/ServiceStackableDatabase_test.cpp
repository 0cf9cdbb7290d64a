/*
 * Covers the database that maps each item kind to a template and a weight, and the life of a
 * pooled item that takes its values from there. One test loads the shipped database and checks it
 * against the enum, while the others register kinds through the fixture. An item goes through
 * Spawn, Build, Init and Remove in that order, and can then be spawned again.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "tests/stacking/StackingFixture.h"

namespace {

using game::IStackableDatabase;
using game::ServiceStackableDatabase;
using game::Stackable;
using game::StackableDefinition;
using game::StackableId;
using game::testing::StackingTest;

// The game's own database: every kind has an item template and takes room in a stack.
TEST_F(StackingTest, TheShippedDatabaseHasATemplateAndAWeightForEveryKind) {
    engine::AssetDatabase::Get().ForgetTemplates();
    engine::Object& tpl = engine::AssetDatabase::Get().LoadTemplate("templates/services/StackableDatabase");
    engine::Object& shipped = world().Instantiate(tpl);
    auto* db = dynamic_cast<ServiceStackableDatabase*>(game::Locator::Resolve<IStackableDatabase>());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db, shipped.GetComponent<ServiceStackableDatabase>()) << "the newest database is attached";
    // Walking the enum instead of the map catches a kind without an entry, since GetPrefab throws
    // for one.
    for (const auto& [id, name] : engine::EnumEntries<StackableId>()) {
        const Stackable* prefab = db->GetPrefab(id);
        ASSERT_NE(prefab, nullptr) << name;
        EXPECT_TRUE(prefab->GetObject().IsTemplate()) << name;
        EXPECT_EQ(prefab->GetObject().Name(), name);
        EXPECT_GT(prefab->height, 0.0f) << name;
        EXPECT_GE(db->GetWeight(id), 1) << name;
    }
    world().Destroy(shipped);
    StepFrames(1);
    EXPECT_EQ(game::Locator::Resolve<IStackableDatabase>(), nullptr) << "detached when destroyed";
}

TEST_F(StackingTest, AKindWithoutAnEntryFailsUntilTheEditorCompletesTheMap) {
    Stackable& fuel = Kind(StackableId::Fuel, 0.5f, 3);
    try {
        // A try block is used instead of EXPECT_THROW because the message must also name the
        // missing kind.
        database->GetWeight(StackableId::SpoilerDetail2);
        FAIL() << "a missing kind was answered";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("SpoilerDetail2"), std::string::npos) << e.what();
    }
    EXPECT_THROW(database->GetPrefab(StackableId::Water), std::out_of_range);
    // Validate fills the gaps with a null template and weight 1. From then on GetPrefab answers
    // nullptr for Water where it threw before, so callers have to tell the two cases apart.
    database->Validate();
    EXPECT_EQ(database->Data.size(), engine::EnumEntries<StackableId>().size());
    EXPECT_EQ(database->GetPrefab(StackableId::Water), nullptr);
    EXPECT_EQ(database->GetWeight(StackableId::Water), 1);
    EXPECT_EQ(database->GetPrefab(StackableId::Fuel), &fuel) << "existing entries are kept";
    EXPECT_EQ(database->GetWeight(StackableId::Fuel), 3);
}

TEST_F(StackingTest, AnItemIsBuiltFromItsPoolWithTheKindsWeightAndGoesBackWhenRemoved) {
    Kind(StackableId::EngineUsed, 0.6f, 2);
    auto& pool = PoolOf(StackableId::EngineUsed);
    Stackable& item = pool.Spawn();
    // The odd scale and rotation imitate what an earlier use can leave on a pooled item; Build has
    // to reset both.
    item.GetTransform().SetLocalScale(glm::vec3(0.5f));
    item.GetTransform().SetLocalEulerAngles(glm::vec3(0, 90, 0));
    item.Build(&pool, StackableId::EngineUsed);
    EXPECT_EQ(item.Id, StackableId::EngineUsed);
    EXPECT_EQ(item.Weight, 2);
    EXPECT_EQ(item.PrefabPool, &pool);
    EXPECT_FLOAT_EQ(item.height, 0.6f) << "from the template";
    EXPECT_EQ(item.GetTransform().LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(item.GetTransform().LocalRotation(), glm::quat(1, 0, 0, 0));
    // Build alone does not make an item pickable. Ready turns true in Init, once the item has its
    // position, and Remove clears it again.
    EXPECT_FALSE(item.Ready);

    item.Init(glm::vec3(1, 2, 3));
    EXPECT_EQ(item.GetTransform().Position(), glm::vec3(1, 2, 3));
    EXPECT_TRUE(item.Ready);
    item.Remove();
    EXPECT_FALSE(item.Ready);
    EXPECT_FALSE(item.GetObject().ActiveSelf());
    EXPECT_EQ(pool.IdleCount(), 1u);
    EXPECT_EQ(&pool.Spawn(), &item);
}

} // namespace
