/*
 * Checks the order in which a state machine enters and leaves its states, and what its transitions
 * cost in heap allocations. The states append "+Name" on entry and "-Name" on exit to the log in a
 * shared Ctx, so one string shows the whole sequence. SPass changes state from inside its own
 * Enter, which nests a second transition within the first.
 */
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/Fsm.h"
#include "tests/common/AllocCounter.h"

namespace {

struct Ctx {
    std::string log;
};
class SBase;
using Machine = game::Fsm<Ctx*, SBase>;

class SBase : public game::AState<Ctx*, SBase> {
public:
    virtual const char* Name() const = 0;
    void Enter() override { Context()->log += std::string("+") + Name(); }
    void Exit() override { Context()->log += std::string("-") + Name(); }
};
class SEnd : public SBase {
public:
    const char* Name() const override { return "End"; }
};
class SPass : public SBase {
public:
    const char* Name() const override { return "Pass"; }
    void Enter() override {
        SBase::Enter();
        // Pass is exited here while its own Enter is still running, yet the next line reads
        // Context() through it, so the machine has to keep the object alive until Enter returns.
        ChangeState<SEnd>();
        Context()->log += "(after)";
    }
};
class SStart : public SBase {
public:
    const char* Name() const override { return "Start"; }
};

// Customers and tow trucks change state many times a second and are handed a fresh machine on
// every trip: once each size has been seen, neither reaches the heap.
TEST(Fsm, AWarmMachineAndItsStatesAllocateNothing) {
    Ctx ctx;
    // Growth of the log would count as an allocation; a trip writes about 133 characters, well
    // within this reserve.
    ctx.log.reserve(4096);
    const auto trip = [&] {
        auto fsm = std::make_unique<Machine>(&ctx, std::make_unique<SStart>());
        for (int i = 0; i < 5; ++i)
            fsm->State()->ChangeState<SPass>(); // nested: Pass hands over to End from its Enter
        ctx.log.clear();
    };
    trip();
    const uint64_t allocations = engine::testing::AllocationsIn([&] {
        for (int i = 0; i < 50; ++i)
            trip();
    });
    EXPECT_EQ(allocations, 0u);
}

TEST(Fsm, ConstructionEntersTheInitialStateAtOnce) {
    Ctx ctx;
    Machine fsm(&ctx, std::make_unique<SStart>());
    EXPECT_EQ(ctx.log, "+Start");
    EXPECT_STREQ(fsm.State()->Name(), "Start");
}

TEST(Fsm, NestedTransitionFromEnterFinishesBeforeEnterReturns) {
    Ctx ctx;
    Machine fsm(&ctx, std::make_unique<SStart>());
    fsm.State()->ChangeState<SPass>();
    EXPECT_EQ(ctx.log, "+Start-Start+Pass-Pass+End(after)");
    EXPECT_STREQ(fsm.State()->Name(), "End");
}

TEST(Fsm, EveryTransitionByTypeEntersAFreshObject) {
    Ctx ctx;
    Machine fsm(&ctx, std::make_unique<SEnd>());
    // Kept for its address alone, since the object behind it may be gone after the change.
    const SBase* first = fsm.State();
    fsm.State()->ChangeState<SEnd>();
    EXPECT_NE(fsm.State(), first);
    EXPECT_THROW(fsm.SetState(nullptr), std::invalid_argument);
}

} // namespace
