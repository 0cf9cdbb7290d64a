/*
 * Checks a quest that reads its progress from an attached stack: landed items of the quest's own
 * kind count towards the target of 3, and losing one undoes completion. The quest is built from a
 * JSON template and the stack is attached by the test afterwards, so the unattached state can be
 * checked first.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "quests/QuestStackCount.h"
#include "tests/stacking/StackingFixture.h"

namespace {

using game::QuestStackCount;
using game::StackComponent;
using game::testing::StackingTest;
using enum game::StackableId;

class QuestStackCountTest : public StackingTest {};

TEST_F(QuestStackCountTest, CountsCarriedItemsOfItsKindOnly) {
    StackComponent& stack = MakeStack(glm::vec3(0), 8);
    engine::Object& t = engine::AssetDatabase::Get().LoadTemplateText("templates/CarryFuel", R"({
        "name": "CarryFuel",
        "components": [{"QuestStackCount": {"count": 3, "id": "Fuel", "message": "Carry fuel"}}]})");
    auto& quest = *world().Instantiate(t).GetComponent<QuestStackCount>();
    EXPECT_TRUE(quest.ShowProgress());
    EXPECT_EQ(quest.Target(), 3);
    EXPECT_EQ(quest.Current(), 0) << "no stack yet";
    EXPECT_FALSE(quest.Done());
    quest.stack = &stack;

    Carry(stack, {Fuel, Fuel});
    ASSERT_TRUE(stack.Pick(Spawn(Fuel)));
    EXPECT_EQ(quest.Current(), 2) << "the item in flight does not count yet";
    EXPECT_FALSE(quest.Done());
    StepFrames(kFlightFrames);
    EXPECT_EQ(quest.Current(), 3);
    EXPECT_TRUE(quest.Done());

    game::Stackable* taken = nullptr;
    ASSERT_TRUE(stack.TryPeek(Fuel, taken));
    taken->Remove();
    EXPECT_FALSE(quest.Done());
    stack.SetRequirements(std::vector{Water});
    Carry(stack, {Water, Water, Water});
    EXPECT_EQ(quest.Current(), 0) << "other kinds do not count";

    // The count is already 0 here, so this step is about reading Current after the attached
    // stack's object is gone.
    world().Destroy(stack.GetObject());
    world().Step();
    EXPECT_EQ(quest.Current(), 0);
}

} // namespace
