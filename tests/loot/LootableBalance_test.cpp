/*
 * Tests the loot balance as a running service and as a JSON record in the preference store.
 * Receive and TryPay change amounts, the label follows at once, and changes made inside a frame
 * reach the record together. The balance loads its record when it is created, so tests that need a
 * stored one set it before calling MakeBalance. Records and labels list kinds in guid order, which
 * puts "gems" before "money" throughout.
 */
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loot/ModelUILootableBalance.h"
#include "reactive/ObservableUtils.h"
#include "tests/common/ObservableWatcher.h"
#include "tests/common/TempDir.h"
#include "tests/loot/LootFixture.h"

namespace {

using namespace loot_test;
using engine::Prefs;

// Adds a second kind to the fixture's money. It is made after the base constructor has emptied the
// store.
class LootableBalanceTest : public LootFixture {
protected:
    std::shared_ptr<LootableDefinition> gems = MakeKind("gems");
};

TEST_F(LootableBalanceTest, FirstRunShowsZeroThenEveryChangeRewritesTheRecord) {
    LootableBalance& balance = MakeBalance();
    EXPECT_EQ(Locator::Resolve<ILootableBalance>(), &balance);
    EXPECT_EQ(balance.BalanceLabel().Value(), "0");
    // Creating a balance over an empty store shows zero but must not write a record.
    EXPECT_FALSE(Prefs::Get().HasKey(LootableBalance::Key));
    for (int i = 0; i < 3; ++i)
        balance.Receive(*money, 1);
    EXPECT_EQ(balance.BalanceLabel().Value(), "3");
    EXPECT_EQ(Prefs::Get().GetString(LootableBalance::Key), "{\"money\":3}");
}

TEST_F(LootableBalanceTest, RecordSurvivesARestartAndAFrameOfChangesCostsOneCommit) {
    const engine::testing::TempDir dir("gs-loot");
    const std::string file = dir.File("prefs.db");
    ASSERT_TRUE(Prefs::Get().Open(file));
    {
        LootableBalance& balance = MakeBalance();
        // Flushes whatever is still pending, so that the difference taken below covers the payer's
        // frame alone.
        Prefs::Get().CommitNow();
        const uint64_t before = Prefs::Get().CommitCount();
        // Makes its changes inside the update pass, so they all fall into one frame: 40 credits of
        // money, one of gems and one payment are the 42 saves. It then destroys itself, because
        // the world steps again below and a second run would change the totals.
        struct Payer : engine::Component {
            std::shared_ptr<LootableDefinition> a, b;
            Payer() { EnableTicks(engine::Tick::Update); }
            void OnUpdate() override {
                auto* bal = Locator::Resolve<ILootableBalance>();
                for (int i = 0; i < 40; ++i)
                    bal->Receive(*a, 1);
                bal->Receive(*b, 7);
                EXPECT_TRUE(bal->TryPay({LootEntry(a, 15)}));
                GetWorld().Destroy(*this);
            }
        };
        Payer& payer = Make("payer").AddComponent<Payer>();
        // Both kinds must be set before the world steps, since OnUpdate uses them unchecked.
        payer.a = money;
        payer.b = gems;
        world().Step();
        EXPECT_EQ(Prefs::Get().CommitCount() - before, 1u) << "42 saves in one frame, one transaction";
        // The old balance has to be gone before the reload, so that the amounts checked there come
        // from the file and not from a live service.
        world().Destroy(balance.GetObject());
        world().Step();
    }
    // Closing comes before DeleteAll, so that only the memory is emptied and the file keeps its
    // record for the next Open.
    Prefs::Get().Close();
    Prefs::Get().DeleteAll(); // memory gone, as in a new process
    ASSERT_TRUE(Prefs::Get().Open(file));
    LootableBalance& reloaded = MakeBalance();
    // 40 credited less 15 paid leaves 25.
    EXPECT_EQ(reloaded.GetAmount(*money), 25);
    EXPECT_EQ(reloaded.GetAmount(*gems), 7);
    EXPECT_EQ(reloaded.BalanceLabel().Value(), "725"); // gems, then money: guid order
    Prefs::Get().Close();
}

// Runs `work` once, in the update pass of the next frame.
struct InFrame : engine::Component {
    std::function<void()> work;
    InFrame() { EnableTicks(engine::Tick::Update); }
    void OnUpdate() override {
        if (work) work();
        // Cleared after the call and not during it, because emptying the function while it runs
        // would destroy the closure it is executing.
        work = nullptr;
    }
};

TEST_F(LootableBalanceTest, AFrameThatCreditsAHundredUnitsWritesTheRecordOnce) {
    LootableBalance& balance = MakeBalance();
    // Writes are compared with this starting count, so any made while the balance was created do
    // not matter.
    const uint64_t before = balance.RecordWrites();
    std::string labelInFrame;
    Make("pile").AddComponent<InFrame>().work = [&] {
        for (int i = 0; i < 100; ++i)
            balance.Receive(*money, 1);
        // Read inside the frame, before the single write of the record, to show that the label
        // does not wait for it.
        labelInFrame = balance.BalanceLabel().Value();
    };
    world().Step();
    EXPECT_EQ(balance.RecordWrites() - before, 1u);
    EXPECT_EQ(labelInFrame, "100") << "the label follows every unit at once";
    EXPECT_EQ(Prefs::Get().GetString(LootableBalance::Key), "{\"money\":100}");
    world().Step();
    EXPECT_EQ(balance.RecordWrites() - before, 1u) << "a frame without changes writes nothing";
}

// Credits that a frame made and the frame's end has not yet written reach the file however the
// frame goes on: the app sent to the background, the balance destroyed, the game quitting.
struct LeaveCase {
    const char* name;
    // What happens in the frame right after the credits.
    void (*leave)(LootableBalance& balance);
    // The file holds them at once, not only at the end of the frame.
    bool atOnce;
};

// The fixture already brings in the test base class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second one.
class CreditsThenLeave : public LootableBalanceTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(CreditsThenLeave, TheStoreOnDiskHoldsTheCredits) {
    const engine::testing::TempDir dir("gs-loot");
    const std::string file = dir.File("prefs.db");
    ASSERT_TRUE(Prefs::Get().Open(file));
    // A failed Open gives a text of its own, so it cannot be mistaken for a store without a
    // record.
    const auto onDisk = [&] {
        Prefs disk; // another connection: what the file holds
        return disk.Open(file) ? disk.GetString(LootableBalance::Key) : "(unreadable)";
    };
    LootableBalance& balance = MakeBalance();
    std::string seen;
    Make("pile").AddComponent<InFrame>().work = [&] {
        for (int i = 0; i < 7; ++i)
            balance.Receive(*money, 1);
        GetParam().leave(balance);
        // Cases marked `atOnce` are read here, while the frame is still running. The others are
        // read after the step, when the frame's end has had its turn.
        if (GetParam().atOnce) seen = onDisk();
    };
    world().Step();
    if (!GetParam().atOnce) seen = onDisk();
    EXPECT_EQ(seen, "{\"money\":7}");
    // Closes the file before `dir` goes out of scope.
    Prefs::Get().Close();
}

// Committing and closing must put the pending credits in the file during the call itself. For a
// destroyed balance the test asks only that they are there once the step is over.
const LeaveCase kLeave[] = {
    {"Background", [](LootableBalance&) { Prefs::Get().CommitNow(); }, true},
    {"BalanceDestroyed", [](LootableBalance& b) { b.GetWorld().Destroy(b.GetObject()); }, false},
    {"Quit", [](LootableBalance&) { Prefs::Get().Close(); }, true},
};
INSTANTIATE_TEST_SUITE_P(Leaving, CreditsThenLeave, ::testing::ValuesIn(kLeave),
                         [](const auto& info) { return std::string(info.param.name); });

// A stored text and what loading makes of it. `reported` means exactly one log line that names the
// record's key; `label` is the amounts run together in guid order.
struct StoredCase {
    const char* stored;
    bool reported;
    const char* record; // what the store holds after loading; nullptr: as it was
    const char* label;
};

class StoredRecord : public LootableBalanceTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredRecord, LoadsTheNearestSoundBalance) {
    const StoredCase& c = GetParam();
    Prefs::Get().SetString(LootableBalance::Key, c.stored);
    // Starts before the balance is created, because the load is what may log.
    LogCapture log;
    LootableBalance& balance = MakeBalance();
    EXPECT_EQ(Locator::Resolve<ILootableBalance>(), &balance);
    EXPECT_EQ(balance.BalanceLabel().Value(), c.label);
    EXPECT_EQ(Prefs::Get().GetString(LootableBalance::Key), c.record ? c.record : c.stored);
    if (!c.reported) {
        EXPECT_TRUE(log.Lines().empty());
        return;
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("___lootable_balance"), std::string::npos) << log.Lines()[0].text;
    // At least 2 and not exactly 2, because the row capped at INT_MAX stays there when 2 more are
    // added; the other repaired rows end at 2.
    balance.Receive(*money, 2);
    EXPECT_GE(balance.GetAmount(*money), 2) << "the balance works on";
}

// Faults are mended entry by entry where possible: -4 becomes 0 while the 3 gems stay, giving the
// label "30", and 2147483648 is cut to 2147483647. Values that are not whole numbers are dropped,
// and text that is no JSON object gives an empty record.
const StoredCase kStored[] = {
    {"", false, nullptr, "0"},
    {"{}", false, nullptr, "0"},
    {"{\"money\":12}", false, nullptr, "12"},
    {"{\"money\":2147483647}", false, nullptr, "2147483647"},
    {"{\"money\":-4,\"gems\":3}", true, "{\"gems\":3,\"money\":0}", "30"},
    {"{\"money\":2147483648}", true, "{\"money\":2147483647}", "2147483647"},
    {"{\"money\":\"12\",\"gems\":1}", true, "{\"gems\":1}", "1"},
    {"{\"money\":1.5}", true, "{}", "0"},
    {"{\"money\":true}", true, "{}", "0"},
    {"{\"money\":{\"a\":1}}", true, "{}", "0"},
    {"not json", true, "{}", "0"},
    {"{\"money\":", true, "{}", "0"},
    {"[1,2]", true, "{}", "0"},
    {"null", true, "{}", "0"},
    {"12", true, "{}", "0"},
};
// Without a name generator the cases are numbered by row, so a row inserted in the middle renames
// those after it.
INSTANTIATE_TEST_SUITE_P(Records, StoredRecord, ::testing::ValuesIn(kStored));

TEST_F(LootableBalanceTest, ARecordReadableAtStartIsWrittenBackAtOnce) {
    // The blanks make this text differ from the compact form, so the comparison shows that loading
    // wrote it again.
    Prefs::Get().SetString(LootableBalance::Key, "{ \"money\" : 5 }");
    MakeBalance();
    EXPECT_EQ(Prefs::Get().GetString(LootableBalance::Key), "{\"money\":5}");
}

struct PayCase {
    const char* name;
    int money, gems;                       // balance before
    std::vector<std::pair<int, int>> cost; // (kind: 0 money / 1 gems, amount)
    bool pays;
    int moneyAfter, gemsAfter;
};

TEST_F(LootableBalanceTest, PaysWholeCostsOrNothing) {
    // Paying is all or nothing. With 10 money and 4 gems, a cost of 3 money and 9 gems must not
    // take the 3 either. Entries of the same kind are added up: 7 covers each 5 alone but not the
    // 10 they come to.
    const PayCase cases[] = {
        {"exact amount", 5, 0, {{0, 5}}, true, 0, 0},
        {"one short", 4, 0, {{0, 5}}, false, 4, 0},
        {"second entry cannot be paid", 10, 4, {{0, 3}, {1, 9}}, false, 10, 4},
        {"both entries", 10, 9, {{0, 3}, {1, 9}}, true, 7, 0},
        {"empty cost", 1, 1, {}, true, 1, 1},
        {"zero amounts", 0, 0, {{0, 0}, {1, 0}}, true, 0, 0},
        {"a kind named twice is covered as a whole", 7, 0, {{0, 5}, {0, 5}}, false, 7, 0},
        {"a kind named twice, enough for both", 10, 0, {{0, 5}, {0, 5}}, true, 0, 0},
    };
    LootableBalance& balance = MakeBalance();
    for (const PayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One balance serves all rows, so each start amount is reached by crediting the
        // difference, which may be negative: from 7 left by one row to 1 wanted by the next it is
        // -6.
        balance.Receive(*money, c.money - balance.GetAmount(*money));
        balance.Receive(*gems, c.gems - balance.GetAmount(*gems));
        std::vector<LootEntry> cost;
        for (auto [kind, amount] : c.cost)
            cost.emplace_back(kind == 0 ? money : gems, amount);
        // CanPay is asked first, since a successful TryPay changes the amounts it looks at.
        EXPECT_EQ(balance.CanPay(cost), c.pays);
        const std::string storedBefore = Prefs::Get().GetString(LootableBalance::Key);
        EXPECT_EQ(balance.TryPay(cost), c.pays);
        EXPECT_EQ(balance.GetAmount(*money), c.moneyAfter);
        EXPECT_EQ(balance.GetAmount(*gems), c.gemsAfter);
        if (!c.pays) {
            EXPECT_EQ(Prefs::Get().GetString(LootableBalance::Key), storedBefore);
        }
        // Stored gives -1 for a missing entry, so a row that ends at 0 needs a zero actually
        // written.
        EXPECT_EQ(Stored("money"), c.moneyAfter);
    }
}

TEST_F(LootableBalanceTest, ReceiveMayGoNegativeButNeverWrapsRound) {
    LootableBalance& balance = MakeBalance();
    balance.Receive(*money, -3);
    EXPECT_EQ(balance.GetAmount(*money), -3);
    EXPECT_FALSE(balance.CanPay({LootEntry(money, 0)}))
        << "a negative balance cannot pay even nothing of its kind";
    // The first credit brings -3 up to 2147483644; the second would overflow and stops at INT_MAX.
    balance.Receive(*money, INT_MAX);
    balance.Receive(*money, INT_MAX);
    EXPECT_EQ(balance.GetAmount(*money), INT_MAX);
    balance.Receive(*gems, INT_MIN);
    // The amount is already INT_MIN, so the lower end has to hold as well.
    balance.Receive(*gems, -1);
    EXPECT_EQ(balance.GetAmount(*gems), INT_MIN);
}

TEST_F(LootableBalanceTest, AskingForANewKindEntersItWithoutSaving) {
    LootableBalance& balance = MakeBalance();
    balance.Receive(*money, 5);
    const std::string before = Prefs::Get().GetString(LootableBalance::Key);
    // Asking enters gems with 0, yet record and label stay as they were. The next Receive brings
    // both up to date, hence "06": 0 gems, then 6 money.
    EXPECT_EQ(balance.GetAmount(*gems), 0);
    EXPECT_EQ(balance.CanPay({LootEntry(gems, 1)}), false);
    EXPECT_EQ(Prefs::Get().GetString(LootableBalance::Key), before);
    EXPECT_EQ(balance.BalanceLabel().Value(), "5");
    balance.Receive(*money, 1);
    EXPECT_EQ(Prefs::Get().GetString(LootableBalance::Key), "{\"gems\":0,\"money\":6}");
    EXPECT_EQ(balance.BalanceLabel().Value(), "06");
}

TEST_F(LootableBalanceTest, InterfaceModelShowsTheServiceLabelByName) {
    engine::Object& hud = Make("HUD");
    auto& model = hud.AddComponent<ModelUILootableBalance>();
    EXPECT_EQ(model.GetObservableData<std::string>("BalanceLabel"), nullptr) << "no balance service yet";
    LootableBalance& balance = MakeBalance();
    ObservableData<std::string>* label = model.GetObservableData<std::string>("BalanceLabel");
    // The model hands out the service's own observable, not a copy. The test stops here on a
    // mismatch, because `label` is dereferenced next.
    ASSERT_EQ(label, &balance.BalanceLabel());
    game::testing::ValueWatcher<std::string> watcher;
    label->Subscribe(watcher.Callback());
    balance.Receive(*money, 40);
    // Subscribing delivers the current value "0" at once, ahead of the change.
    EXPECT_EQ(watcher.Values(), (std::vector<std::string>{"0", "40"}));
    // The watcher is a local and dies before the balance, so it must not stay subscribed.
    label->Unsubscribe(watcher.Callback());
}

} // namespace
