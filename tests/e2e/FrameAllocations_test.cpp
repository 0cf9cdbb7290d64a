// A steady-state frame of level play makes no heap allocation, counted at malloc (so inside the
// physics, navigation, store and JSON libraries too): standing still, and walking the yard while
// cars ride the conveyor.
#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cars/ModelCar.h"
#include "cars/ModelConveyor.h"
#include "cars/ServiceCarSpawner.h"
#include "tests/common/AllocCounter.h"
#include "tests/e2e/GameRun.h"

namespace {

using namespace game;
using engine::testing::AllocationsIn;

constexpr int kMeasuredFrames = 600;

class FrameAllocations : public e2e::GameRun {
protected:
    // What a stretch of frames allocated.
    struct Tally {
        uint64_t allocations = 0;
        int framesThatAllocated = 0;
        int firstFrame = -1;
        std::string Describe(int frames, const char* what) const {
            std::ostringstream os;
            os << allocations << " heap allocations in " << frames << " frames " << what << " ("
               << framesThatAllocated << " frames allocated, the first at frame " << firstFrame
               << "); run with GS_ALLOC_TRACE=1 for the stack of each";
            return os.str();
        }
    };

    // One frame whose own work is counted; the driver's look-ups before it are not.
    void CountedStep(Tally& tally, int frame) {
        const uint64_t n = AllocationsIn([&] { world().Step(); });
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

    // Every car template the tow trucks may bring, instantiated into its pool a few times: cars
    // come at random from many templates, and the first of each is made when it is first drawn.
    void WarmTheCarPools() {
        auto* spawner = dynamic_cast<ServiceCarSpawner*>(Locator::Resolve<ICarSpawner>());
        ASSERT_TRUE(spawner);
        std::vector<ModelCar*> cars;
        for (CarId id : spawner->carVariants)
            for (int i = 0; i < 3; ++i)
                if (ModelCar* car = spawner->Spawn(id)) cars.push_back(car);
        world().Step(); // their start steps
        for (ModelCar* car : cars)
            car->Remove();
    }

    bool CarsHaveRiddenTheConveyor() {
        for (ModelConveyor* conveyor : InLevel<ModelConveyor>())
            if (!conveyor->Cars().empty()) return true;
        return false;
    }

    // Level 1 played through the game's own flow until its car loop runs, then the yard walked
    // long enough for a few cars to have come, been served and gone, so that the pools of cars,
    // customers, items, notes and toasts and the lists that track them have reached their size.
    void PlayUntilTheCarLoopIsWarm() {
        ASSERT_TRUE(Boot(0));
        WarmTheCarPools();
        ASSERT_TRUE(StepUntil(
            [&] {
                PlayOneFrame();
                return CarsHaveRiddenTheConveyor();
            },
            900.0))
            << "the car loop never started";
        for (int i = 0; i < 240 * 60; ++i) {
            SteerThroughTheYard();
            world().Step();
        }
    }
};

// The joystick walking the player through the yard: coins flying into the balance, wheels carried
// to the bays, cars moving on the conveyor.
TEST_F(FrameAllocations, WalkingTheYardOfLevelOneAllocatesNothing) {
    ASSERT_NO_FATAL_FAILURE(PlayUntilTheCarLoopIsWarm());
    // At least 600 frames, and on until the measured frames have seen money come in, items
    // carried and a car on the conveyor (a car's round takes longer than ten seconds).
    Tally playing;
    int frames = 0;
    bool paid = false, carried = false, conveyed = false;
    for (int balance = Balance(); frames < kMeasuredFrames || !(paid && carried && conveyed); ++frames) {
        if (frames >= 60 * 60) break;
        SteerThroughTheYard();
        CountedStep(playing, frames);
        paid = paid || Balance() > balance;
        balance = Balance();
        carried = carried || Player()->Stack().Count() > 0;
        conveyed = conveyed || CarsHaveRiddenTheConveyor();
    }
    EXPECT_TRUE(paid && carried && conveyed)
        << "in " << frames << " frames: money " << paid << ", items " << carried << ", conveyor " << conveyed;
    EXPECT_EQ(playing.allocations, 0u) << playing.Describe(frames, "walking the yard");
}

// The player standing still while the garage goes on around them (stations filling, cars waiting).
TEST_F(FrameAllocations, StandingStillInLevelOneAllocatesNothing) {
    ASSERT_NO_FATAL_FAILURE(PlayUntilTheCarLoopIsWarm());
    ReleaseStick();
    // The stations fill up to what they hold, once.
    for (int i = 0; i < 60 * 60; ++i)
        world().Step();
    Tally still;
    for (int i = 0; i < kMeasuredFrames; ++i)
        CountedStep(still, i);
    EXPECT_EQ(still.allocations, 0u) << still.Describe(kMeasuredFrames, "standing still");
}

} // namespace
