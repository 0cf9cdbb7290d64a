#include <vector>

#include <gtest/gtest.h>

#include "engine/tasks/Task.h"
#include "loot/ServiceLootAnimations.h"
#include "services/ServiceVibration.h"
#include "tests/loot/LootFixture.h"

namespace {

using namespace loot_test;

class LootAnimationsTest : public LootFixture {
protected:
    LootAnimationsTest() {
        service = &Make("~ LootAnimations ~").AddComponent<ServiceLootAnimations>();
        src = &Make("Player");
        dest = &Make("Zone");
        dest->GetTransform().SetPosition({0, 0, 10});
    }

    // Runs a stream to its end on a 1 ms clock; the milliseconds (from the start) at which each
    // note was launched, and when the task completed.
    std::vector<int> Launches(int amount, int& doneAt, int maxMs = 2000) {
        clock().SetStep(0.001);
        world().Step();
        const double start = world().GetTime().UnscaledTime();
        bool done = false;
        Start(amount, &done);
        std::vector<int> launches;
        int launched = 0;
        doneAt = -1;
        for (int i = 0; i < maxMs && doneAt < 0; ++i) {
            // No note lands before a stream of these lengths ends: notes out are notes launched.
            const int out = NotesOut(*money);
            for (; launched < out; ++launched)
                launches.push_back(int(std::lround((world().GetTime().UnscaledTime() - start) * 1000.0)));
            if (done) doneAt = int(std::lround((world().GetTime().UnscaledTime() - start) * 1000.0));
            world().Step();
        }
        return launches;
    }
    // Starts a stream of `amount` notes from src to dest; `done` is set when its task completes.
    void Start(int amount, bool* done) {
        engine::Spawn(
            Run(service, LootEntry(money, amount), &src->GetTransform(), &dest->GetTransform(), done));
    }
    static engine::Task<> Run(ILootAnimations* animations, LootEntry entry, engine::Transform* from,
                              engine::Transform* to, bool* done) {
        co_await animations->Animate(std::move(entry), *from, *to);
        *done = true;
    }

    ServiceLootAnimations* service = nullptr;
    engine::Object* src = nullptr;
    engine::Object* dest = nullptr;
};

TEST_F(LootAnimationsTest, AttachesToItsSlot) {
    EXPECT_EQ(Locator::Resolve<ILootAnimations>(), service);
    world().Destroy(service->GetObject());
    world().Step();
    EXPECT_EQ(Locator::Resolve<ILootAnimations>(), nullptr);
}

TEST_F(LootAnimationsTest, AStreamStartsSlowlyAndCompletesWhenTheLastNoteLeaves) {
    int doneAt = 0;
    const std::vector<int> launches = Launches(3, doneAt);
    EXPECT_EQ(launches, (std::vector<int>{100, 180, 244}));
    EXPECT_EQ(doneAt, 244) << "complete at the last launch, before any landing";
    StepSeconds(0.7);
    EXPECT_EQ(NotesOut(*money), 0);
}

TEST_F(LootAnimationsTest, AStreamHasAtMostFiftyNotesLaunchedWithin649Ms) {
    // Measured at 60 frames per second: several notes leave in one frame once the waits are
    // shorter than a frame.
    bool done = false;
    world().Step();
    const double start = world().GetTime().UnscaledTime();
    Start(500, &done);
    while (!done && world().GetTime().UnscaledTime() - start < 2.0)
        world().Step();
    ASSERT_TRUE(done);
    EXPECT_LE(world().GetTime().UnscaledTime() - start, 0.649 + 1.0 / 60 + 1e-6);
    EXPECT_EQ(NotesMade(*money), 50);
    EXPECT_EQ(NotesOut(*money), NotesMade(*money) - int(money->Pool().IdleCount()));
    StepSeconds(0.7);
    EXPECT_EQ(NotesOut(*money), 0);
    EXPECT_EQ(NotesMade(*money), 50);
}

TEST_F(LootAnimationsTest, NothingToShowCompletesAtOnce) {
    for (int amount : {0, -5}) {
        bool done = false;
        Start(amount, &done);
        EXPECT_TRUE(done) << amount;
    }
    EXPECT_EQ(NotesMade(*money), 0);
}

TEST_F(LootAnimationsTest, APausedGameStillPlaysTheWholeStream) {
    Make("~ Vibration ~").AddComponent<ServiceVibration>();
    world().GetTime().SetTimeScale(0.0f);
    bool done = false;
    Start(4, &done);
    StepSeconds(0.4);
    EXPECT_TRUE(done);
    EXPECT_EQ(NotesMade(*money), 4);
    StepSeconds(0.7);
    EXPECT_EQ(NotesOut(*money), 0) << "the flights ran on real time";
    EXPECT_GE(engine::Haptics::Played().size(), 1u);
}

TEST_F(LootAnimationsTest, EachNoteHeadsForWhereTheDestinationIsAtItsLaunch) {
    bool done = false;
    Start(2, &done);
    StepSeconds(0.11);
    dest->GetTransform().SetPosition({20, 0, 0});
    StepSeconds(0.8);
    ASSERT_TRUE(done);
    // Both notes are back in the pool where they landed: the first at the old place, the
    // second at the new one.
    std::vector<glm::vec3> landings;
    for (const engine::Transform* child : money->Pool().Holder()->GetTransform().Children())
        landings.push_back(child->Position());
    ASSERT_EQ(landings.size(), 2u);
    EXPECT_NE(std::find(landings.begin(), landings.end(), glm::vec3(0, 1, 10)), landings.end());
    EXPECT_NE(std::find(landings.begin(), landings.end(), glm::vec3(20, 1, 0)), landings.end());
}

TEST_F(LootAnimationsTest, AStreamStopsWhenAnEndIsDestroyed) {
    bool done = false;
    Start(10, &done);
    StepSeconds(0.15);
    world().Destroy(*dest);
    StepSeconds(1.5);
    EXPECT_TRUE(done);
    EXPECT_EQ(NotesMade(*money), 1);
    EXPECT_EQ(NotesOut(*money), 0);
}

} // namespace
