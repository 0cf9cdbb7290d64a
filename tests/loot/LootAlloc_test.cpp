/*
 * Checks that filling a loot pile, collecting it and sending notes between two places allocates
 * nothing once earlier rounds have warmed the pool up. Each round has to run long enough for its
 * notes to come home, or the next one would need new ones.
 */
#include <gtest/gtest.h>

#include "loot/ModelLootableStack.h"
#include "loot/ServiceLootSystemRunner.h"
#include "tests/common/AllocCounter.h"
#include "tests/loot/LootFixture.h"

namespace {

using namespace loot_test;

class LootAllocations : public LootFixture {
protected:
    LootAllocations() {
        Make("~ LootSystemRunner ~").AddComponent<ServiceLootSystemRunner>();
        from = &Make("From");
        to = &Make("To");
        to->GetTransform().SetPosition({4, 0, 9});
        pile = &Make("Pile").AddComponent<ModelLootableStack>();
        pile->type = money;
        // This looter carries no Wallet, so nothing it collects is credited to a balance.
        Make("Looter").AddComponent<LooterComponent>().GetTransform().SetPosition({1, 0, 0});
    }
    // A pile filled and collected by the looter standing by it, and a stream's worth of flights
    // between two places.
    void Round() {
        pile->Append(20);
        for (int i = 0; i < 8; ++i)
            ModelLootableStack::Animate(*money, from->GetTransform(), to->GetTransform());
        StepSeconds(1.5);
    }
    engine::Object* from = nullptr;
    engine::Object* to = nullptr;
    ModelLootableStack* pile = nullptr;
};

TEST_F(LootAllocations, PilesAndFlightsFromAWarmPoolAllocateNothing) {
    Round();
    Round();
    const int made = NotesMade(*money);
    engine::testing::ScopedAllocCount allocs;
    Round();
    // Read before the expectations, so that nothing they allocate is counted.
    const auto count = allocs.Count();
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(NotesMade(*money), made) << "no note made once the pool is warm";
    EXPECT_EQ(NotesOut(*money), 0);
    EXPECT_EQ(pile->Amount.Value(), 0);
}

} // namespace
