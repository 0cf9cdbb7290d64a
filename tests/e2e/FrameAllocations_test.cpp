// A steady-state frame of level play makes no heap allocation, counted at malloc (so inside the
// physics, navigation, store and JSON libraries too): standing still, and walking the yard while
// cars ride the conveyor.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cars/ModelConveyor.h"
#include "tests/common/AllocCounter.h"
#include "tests/e2e/GameRun.h"

namespace {

using namespace game;
using engine::testing::ScopedAllocCount;

constexpr int kMeasuredFrames = 600;

class FrameAllocations : public e2e::GameRun {
protected:
    // What a stretch of frames allocated.
    struct Tally {
        uint64_t allocations = 0;
        int framesThatAllocated = 0;
        int firstFrame = -1;
        std::string Describe(const char* what) const {
            std::ostringstream os;
            os << allocations << " heap allocations in " << kMeasuredFrames << " frames " << what << " ("
               << framesThatAllocated << " frames allocated, the first at frame " << firstFrame
               << "); run with GS_ALLOC_TRACE=1 for the stack of each";
            return os.str();
        }
    };

    // One frame whose own work is counted; the driver's look-ups before it are not.
    void CountedStep(Tally& tally, int frame) {
        uint64_t n = 0;
        {
            ScopedAllocCount allocs;
            world().Step();
            n = allocs.Count();
        }
        if (n == 0) return;
        tally.allocations += n;
        ++tally.framesThatAllocated;
        if (tally.firstFrame < 0) tally.firstFrame = frame;
    }

    // Input that keeps the yard busy without changing the garage: the car errands (rope to the
    // waiting car, wheels to the bays, the key to the customer), then the fullest pile; never a
    // pay zone or the claim button.
    void SteerThroughTheYard() {
        if (ItemErrands::Target car; CarErrands::Next(Player()->Stack(), car))
            WalkTowards(car.at, car.within);
        else if (glm::vec3 pile; CarPile(pile))
            WalkTowards(pile, 0.3f);
        else
            ReleaseStick();
    }

    bool CarsHaveRiddenTheConveyor() {
        for (ModelConveyor* conveyor : InLevel<ModelConveyor>())
            if (!conveyor->Cars().empty()) return true;
        return false;
    }
};

// Level 1 played through the game's own flow until its car loop runs, then: the joystick walking
// the player through the yard (coins flying into the balance, wheels carried to the bays, cars
// moving on the conveyor), and the player standing still. Each after a warm-up in which pools and
// containers reach their size.
TEST_F(FrameAllocations, LevelOneAllocatesNothingStandingStillOrPlaying) {
    ASSERT_TRUE(Boot(0));
    ASSERT_TRUE(StepUntil(
        [&] {
            PlayOneFrame();
            return CarsHaveRiddenTheConveyor();
        },
        900.0))
        << "the car loop never started";
    for (int i = 0; i < 90 * 60; ++i) {
        SteerThroughTheYard();
        world().Step();
    }

    Tally playing;
    const int balanceBefore = Balance();
    bool carOnConveyor = false;
    int mostCarried = 0;
    for (int i = 0; i < kMeasuredFrames; ++i) {
        SteerThroughTheYard();
        CountedStep(playing, i);
        carOnConveyor = carOnConveyor || CarsHaveRiddenTheConveyor();
        mostCarried = std::max(mostCarried, Player()->Stack().Count());
    }
    // The frames measured were play: money came in, items were carried, cars moved.
    EXPECT_GT(Balance(), balanceBefore);
    EXPECT_GT(mostCarried, 0);
    EXPECT_TRUE(carOnConveyor);
    EXPECT_EQ(playing.allocations, 0u) << playing.Describe("walking the yard");

    ReleaseStick();
    for (int i = 0; i < 120; ++i)
        world().Step();
    Tally still;
    for (int i = 0; i < kMeasuredFrames; ++i)
        CountedStep(still, i);
    EXPECT_EQ(still.allocations, 0u) << still.Describe("standing still");
}

} // namespace
