// The game's money pile as its template builds it.

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/render/SpriteRenderer.h"
#include "loot/ModelLootableStack.h"
#include "loot/ServiceLootSystemRunner.h"
#include "tests/loot/LootFixture.h"

namespace {

using namespace loot_test;

class MoneyPileTemplate : public LootFixture {
protected:
    MoneyPileTemplate() {
        Make("~ LootSystemRunner ~").AddComponent<ServiceLootSystemRunner>();
        Make("~ LevelLoader ~").AddComponent<FakeLevelLoader>();
        MakeBalance();
    }
};

// The dark plate marks money lying there: a pile walked clean leaves bare floor.
TEST_F(MoneyPileTemplate, ThePlateShowsOnlyWhileThePileHoldsMoney) {
    engine::Object& o =
        world().Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/loot/MoneyPile"));
    auto& pile = *o.GetComponent<ModelLootableStack>();
    auto* plateRenderer = o.GetComponentInChildren<engine::SpriteRenderer>(true);
    ASSERT_TRUE(plateRenderer);
    engine::Object& plate = plateRenderer->GetObject();
    // The first step lets the pile start up, so the plate is judged in its running state and not
    // as the template stores it.
    world().Step();
    EXPECT_FALSE(plate.ActiveInHierarchy()) << "an empty pile";

    pile.Append(5);
    world().Step();
    EXPECT_TRUE(plate.ActiveInHierarchy());

    // A looter in reach has to wait until the notes have grown, so the pile is given a second
    // first. One frame with the player there then starts the collection.
    StepSeconds(1.0);
    MakeLooter({0.5f, 0, 0});
    StepFrames(1);
    ASSERT_TRUE(pile.IsCollecting());
    EXPECT_TRUE(plate.ActiveInHierarchy()) << "still there while the notes fly";
    // Five departures 0.02 s apart and a flight of 0.6 s fit well into 3 s. The units leave the
    // pile when the last note does, and the plate has to go with them.
    StepSeconds(3.0);
    ASSERT_EQ(pile.Amount.Value(), 0);
    EXPECT_FALSE(plate.ActiveInHierarchy());
}

} // namespace
