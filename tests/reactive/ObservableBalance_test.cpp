/*
 * Checks an observable balance that keeps itself in the preferences under a key. Each test seeds
 * the stored number, builds a balance on it, and then compares the value, the events raised and
 * the number stored afterwards. The rules for paying and receiving are a table, run through one
 * parameterised test.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "reactive/ObservableBalance.h"
#include "tests/common/ObservableWatcher.h"

namespace {

using engine::Prefs;
using game::ObservableBalance;
using game::testing::ValueWatcher;

// The preferences are shared by the whole process, so they are wiped before each test and again
// after it; otherwise a balance could load what an earlier test had stored.
class ObservableBalanceTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::Get().DeleteAll(); }
    void TearDown() override { Prefs::Get().DeleteAll(); }
    Prefs& prefs = Prefs::Get();
};

// A stored key is loaded as it is, and a key that isn't there starts at 0. The gold then goes from
// 12 to 15 and, after paying 10, to 5, and the preferences follow each step.
TEST_F(ObservableBalanceTest, LoadsItsKeyAndWritesEveryChangeBack) {
    prefs.SetInt("Gold", 12);
    ObservableBalance gold("Gold");
    ObservableBalance gems("Gems");
    EXPECT_EQ(gold.Value(), 12);
    EXPECT_EQ(gems.Value(), 0);
    EXPECT_EQ(prefs.Find("Gems"), std::optional<Prefs::Value>(0)); // written at once

    gold.Receive(3);
    EXPECT_EQ(prefs.GetInt("Gold"), 15);
    ASSERT_TRUE(gold.TryPay(10));
    EXPECT_EQ(prefs.GetInt("Gold"), 5);
}

enum class Op { CanPay, TryPay, Receive };

// One operation on a balance that starts at `start`. The expected `value` is checked against both
// the balance and the preferences, and `events` leaves out the call made on subscribing.
struct BalanceCase {
    const char* name;
    int start;
    Op op;
    int amount;
    std::optional<bool> returns; // CanPay and TryPay
    int value;
    int events;
};

// Test names carry the rows; print only the name.
void PrintTo(const BalanceCase& c, std::ostream* os) {
    *os << c.name;
}

class ObservableBalanceOps : public ObservableBalanceTest,
                             public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(ObservableBalanceOps, AppliesItsRule) {
    const BalanceCase& c = GetParam();
    // Must come before the balance is built, since the stored number is read in its constructor.
    prefs.SetInt("Money", c.start);
    ObservableBalance balance("Money");
    ValueWatcher<int> watcher;
    balance.Subscribe(watcher.Callback());
    // Subscribing has already delivered the starting value; dropping it leaves only the events of
    // the operation.
    watcher.Clear();

    // Stays empty for Receive, which is what those rows expect.
    std::optional<bool> returned;
    switch (c.op) {
    case Op::CanPay:
        returned = balance.CanPay(c.amount);
        break;
    case Op::TryPay:
        returned = balance.TryPay(c.amount);
        break;
    case Op::Receive:
        balance.Receive(c.amount);
        break;
    }
    EXPECT_EQ(returned, c.returns);
    EXPECT_EQ(balance.Value(), c.value);
    EXPECT_EQ(static_cast<int>(watcher.Count()), c.events);
    EXPECT_EQ(prefs.GetInt("Money"), c.value);
}

// Used for the row where kMax - 1 plus 5 would overflow an int; the balance has to stop at kMax
// and raise one event.
constexpr int kMax = std::numeric_limits<int>::max();

// Negative amounts can't be paid and change nothing when received. Paying zero succeeds, even from
// an empty balance, but raises no event because the value stays the same.
INSTANTIATE_TEST_SUITE_P(Rules, ObservableBalanceOps,
                         ::testing::Values(BalanceCase{"CanPayExactly", 5, Op::CanPay, 5, true, 5, 0},
                                           BalanceCase{"CanPayTooMuch", 5, Op::CanPay, 6, false, 5, 0},
                                           BalanceCase{"CanPayNegative", 5, Op::CanPay, -1, false, 5, 0},
                                           BalanceCase{"CanPayZeroFromNothing", 0, Op::CanPay, 0, true, 0, 0},
                                           BalanceCase{"TryPayTooMuch", 4, Op::TryPay, 5, false, 4, 0},
                                           BalanceCase{"TryPayEverything", 4, Op::TryPay, 4, true, 0, 1},
                                           BalanceCase{"TryPayNegative", 4, Op::TryPay, -1, false, 4, 0},
                                           BalanceCase{"TryPayZero", 4, Op::TryPay, 0, true, 4, 0},
                                           BalanceCase{"Receive", 4, Op::Receive, 3, std::nullopt, 7, 1},
                                           BalanceCase{"ReceiveNegativeIsIgnored", 4, Op::Receive, -3,
                                                       std::nullopt, 4, 0},
                                           BalanceCase{"ReceiveStopsAtTheLargestInt", kMax - 1, Op::Receive,
                                                       5, std::nullopt, kMax, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
