/*
 * Checks how ConnectPref ties an ObservableData to one key of the preference store: the load, the
 * immediate write back, the later writes and the handling of values it cannot use. The
 * table-driven part sends each storage kind through the same steps: seed the key, bind, read,
 * change, read again. The other tests bind by hand in order to count events, subscribers and
 * logged errors. They all work on the process-wide Prefs, so a key has to be seeded before
 * ConnectPref runs, because that call already reads and rewrites it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "reactive/ObservableData.h"
#include "reactive/ObservableUtils.h"
#include "tests/common/LogCapture.h"
#include "tests/common/ObservableWatcher.h"

namespace {

using engine::Prefs;
using game::ObservableData;
using game::ObservableUtils::ConnectPref;
using game::testing::ValueWatcher;
using Stored = std::optional<Prefs::Value>;
using json = nlohmann::json;

// Shared by BindAndChange and the parameterised test, since the test must seed the very key that
// the binding reads.
const char* const kKey = "key";

// The process-wide store starts and ends every test empty.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::Get().DeleteAll(); }
    void TearDown() override { Prefs::Get().DeleteAll(); }
    Prefs& prefs = Prefs::Get();
};

// What binding an observable to kKey did: the value it loaded, what the key held right after
// binding, and what it held after the value changed once.
struct Outcome {
    // Held as JSON so that one table can compare bools, numbers, texts, colours and lists in the
    // same way.
    json loaded;
    Stored afterConnect;
    Stored afterChange;
};

template <class T>
Outcome BindAndChange(const T& def, const T& changeTo) {
    // The default goes to ConnectPref alone and not to the constructor, so finding a default such
    // as 3 in `loaded` is the work of the binding.
    ObservableData<T> obs;
    ConnectPref(obs, kKey, def);
    // Both reads come before SetValue because they capture what binding alone did; `afterChange`
    // stays empty until the change below.
    Outcome out{game::ValueToJson(obs.Value()), Prefs::Get().Find(kKey), std::nullopt};
    obs.SetValue(changeTo);
    out.afterChange = Prefs::Get().Find(kKey);
    return out;
}

struct KindCase {
    const char* name;
    Stored before; // what kKey holds before binding; nullopt: missing
    // Hides the observable's type from the table. It is called inside the test body, after the key
    // has been seeded, and not when the table is built.
    std::function<Outcome()> bind;
    json loaded;
    Prefs::Value afterConnect;
    Prefs::Value afterChange;
};

// Test names carry the rows; print only the name.
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class ConnectPrefKinds : public PrefsTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ConnectPrefKinds, LoadsAndWritesBackInItsStorageKind) {
    const KindCase& c = GetParam();
    if (c.before)
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // The kind of the stored value matters as much as its content, so each alternative
                // goes through its own setter. `if constexpr` drops the calls that do not fit the
                // visited type.
                if constexpr (std::is_same_v<V, int>) prefs.SetInt(kKey, v);
                if constexpr (std::is_same_v<V, float>) prefs.SetFloat(kKey, v);
                if constexpr (std::is_same_v<V, std::string>) prefs.SetString(kKey, v);
            },
            *c.before);

    const Outcome out = c.bind();
    EXPECT_EQ(out.loaded, c.loaded);
    // The comparison covers the held kind as well as the number: an expected int 1 does not equal
    // a stored float 1.0.
    EXPECT_EQ(out.afterConnect, Stored(c.afterConnect)) << "written back at once";
    EXPECT_EQ(out.afterChange, Stored(c.afterChange));
}

using V = Prefs::Value;
using Text = std::string;

// Bools are kept as ints and only positive numbers load as true: a stored 5 is rewritten as 1, a
// stored -2 as 0. Colours and lists are kept as JSON text, and "[0, 0.25, 1, 1]" is rewritten as
// "[0.0,0.25,1.0,1.0]" on binding. A stored 0 or empty text still beats the default, while a key
// of the wrong kind yields it. The second argument of BindAndChange must differ from the loaded
// value, not from the default, or no event would write it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConnectPrefKinds,
    ::testing::Values(
        KindCase{"BoolMissingDefaultTrue", {}, [] { return BindAndChange(true, false); }, true, V{1}, V{0}},
        KindCase{"BoolMissingDefaultFalse", {}, [] { return BindAndChange(false, true); }, false, V{0}, V{1}},
        KindCase{"BoolStoredPositive", V{5}, [] { return BindAndChange(false, false); }, true, V{1}, V{0}},
        KindCase{"BoolStoredZeroBeatsDefault", V{0}, [] { return BindAndChange(true, true); }, false, V{0},
                 V{1}},
        KindCase{"BoolStoredNegative", V{-2}, [] { return BindAndChange(true, true); }, false, V{0}, V{1}},
        KindCase{"IntMissing", {}, [] { return BindAndChange(3, 9); }, 3, V{3}, V{9}},
        KindCase{"IntStored", V{7}, [] { return BindAndChange(0, -1); }, 7, V{7}, V{-1}},
        KindCase{"IntKeyHoldingText", V{Text("seven")}, [] { return BindAndChange(4, 5); }, 4, V{4}, V{5}},
        KindCase{"FloatMissing", {}, [] { return BindAndChange(0.5f, 1.0f); }, 0.5, V{0.5f}, V{1.0f}},
        KindCase{"FloatStored", V{2.25f}, [] { return BindAndChange(0.0f, 1.0f); }, 2.25, V{2.25f}, V{1.0f}},
        KindCase{"TextMissing",
                 {},
                 [] { return BindAndChange<Text>("Gear", "Stack"); },
                 "Gear",
                 V{Text("Gear")},
                 V{Text("Stack")}},
        KindCase{"TextStored", V{Text("hello")}, [] { return BindAndChange<Text>("x", "y"); }, "hello",
                 V{Text("hello")}, V{Text("y")}},
        KindCase{"TextStoredEmptyBeatsDefault", V{Text("")}, [] { return BindAndChange<Text>("x", "y"); }, "",
                 V{Text("")}, V{Text("y")}},
        KindCase{"ColourMissing",
                 {},
                 [] { return BindAndChange(glm::vec4(1, 0.5f, 0, 1), glm::vec4(0)); },
                 json{1, 0.5, 0, 1},
                 V{Text("[1.0,0.5,0.0,1.0]")},
                 V{Text("[0.0,0.0,0.0,0.0]")}},
        KindCase{"ColourStored", V{Text("[0, 0.25, 1, 1]")},
                 [] { return BindAndChange(glm::vec4(1), glm::vec4(0)); }, json{0, 0.25, 1, 1},
                 V{Text("[0.0,0.25,1.0,1.0]")}, V{Text("[0.0,0.0,0.0,0.0]")}},
        KindCase{"ListMissing",
                 {},
                 [] {
                     return BindAndChange(std::vector<int>{1, 2}, std::vector<int>{3});
                 },
                 json{1, 2},
                 V{Text("[1,2]")},
                 V{Text("[3]")}},
        KindCase{"ListStored", V{Text("[4,5,6]")}, [] { return BindAndChange(std::vector<int>{}, {3}); },
                 json{4, 5, 6}, V{Text("[4,5,6]")}, V{Text("[3]")}}),
    [](const auto& info) { return std::string(info.param.name); });

using ConnectPrefTest = PrefsTest;

TEST_F(ConnectPrefTest, LoadRaisesAnEventOnlyWhenTheStoredValueDiffers) {
    for (int stored : {7, 9}) {
        SCOPED_TRACE(stored);
        prefs.SetInt("Level", stored);
        ObservableData<int> level(7);
        ValueWatcher<int> watcher;
        level.Subscribe(watcher.Callback());
        // Drops anything recorded while subscribing, so that only events raised by ConnectPref
        // count. With 7 stored there is none, as the observable already holds 7; with 9 stored
        // there is exactly one.
        watcher.Clear();

        ConnectPref(level, "Level", 0);
        EXPECT_EQ(level.Value(), stored);
        EXPECT_EQ(watcher.Values(), stored == 7 ? std::vector<int>{} : std::vector<int>{stored});
    }
}

TEST_F(ConnectPrefTest, EveryEventWritesTheKeyAndNothingElseDoes) {
    ObservableData<int> level;
    ConnectPref(level, "Level", 2);
    auto stored = [&]() -> Stored { return prefs.Find("Level"); };

    // Removing the key after binding makes a write visible: as long as the key stays missing,
    // nothing was written.
    prefs.DeleteKey("Level");
    level.SetValue(2); // no change, no event, no write
    EXPECT_EQ(stored(), std::nullopt);

    // Touch raises an event without changing the value, so the key comes back holding 2.
    level.Touch();
    EXPECT_EQ(stored(), Stored(V{2}));
    level.SetValue(5);
    EXPECT_EQ(stored(), Stored(V{5}));
    level.Invoke(8); // written, though not stored in the observable
    EXPECT_EQ(stored(), Stored(V{8}));
    EXPECT_EQ(level.Value(), 5);
}

TEST_F(ConnectPrefTest, BindingTheSameKeyAgainKeepsOneWriter) {
    ObservableData<int> level;
    ConnectPref(level, "Level", 0);
    ConnectPref(level, std::string("Lev") + "el", 0); // another string with the same text
    // Keys have to be matched by their text. Matching by address would leave two subscribers here
    // and write each change twice.
    EXPECT_EQ(level.SubscriberCount(), 1u);
}

TEST_F(ConnectPrefTest, UnreadableStoredJsonIsReportedAndReplacedByTheDefault) {
    const struct {
        const char* name;
        std::function<void(Prefs&)> store;
    } cases[] = {
        {"not JSON", [](Prefs& p) { p.SetString("tint", "not json"); }},
        {"empty text", [](Prefs& p) { p.SetString("tint", ""); }},
        {"wrong length", [](Prefs& p) { p.SetString("tint", "[1, 2]"); }},
        {"wrong type", [](Prefs& p) { p.SetString("tint", "\"red\""); }},
        {"wrong element type", [](Prefs& p) { p.SetString("tint", "[1, 2, \"3\", 4]"); }},
        {"an integer, not a text", [](Prefs& p) { p.SetInt("tint", 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.DeleteAll();
        c.store(prefs);
        // Starts at one, unlike the default of zero, so that the fallback shows up as a change.
        ObservableData<glm::vec4> tint(glm::vec4(1));
        // Must be in place before ConnectPref, which reports the unreadable value during the call.
        engine::testing::LogCapture log;

        ConnectPref(tint, "tint", glm::vec4(0));
        EXPECT_EQ(tint.Value(), glm::vec4(0));
        // One error in total and one with this text together mean that the only error is the one
        // naming the key.
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
        EXPECT_EQ(log.Count(engine::LogLevel::Error, "\"tint\" holds"), 1);
        EXPECT_EQ(prefs.Find("tint"), Stored(V{Text("[0.0,0.0,0.0,0.0]")})) << "the default replaces it";
        // A failed load must not stop the binding from writing later changes.
        tint.SetValue(glm::vec4(0.5f));
        EXPECT_EQ(prefs.Find("tint"), Stored(V{Text("[0.5,0.5,0.5,0.5]")}));
    }
}

// The last argument of ConnectPref maps a value to the nearest permitted one, here within 0 to 10.
// A stored -3 becomes 0 and 11 becomes 10, each with an error, while 7 and the bound 10 pass
// silently. The text "7" is not read as a number: it is reported and the default 4 is used. A
// missing key also gives 4, but without an error.
TEST_F(ConnectPrefTest, AValueOutOfItsRangeIsReportedAndTheNearestSoundOneSaved) {
    const auto toRange = [](int v) { return std::clamp(v, 0, 10); };
    const struct {
        Stored stored;
        int used;
        bool reported;
    } cases[] = {{std::nullopt, 4, false}, {V{7}, 7, false},  {V{10}, 10, false},
                 {V{-3}, 0, true},         {V{11}, 10, true}, {V{Text("7")}, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.used);
        prefs.DeleteAll();
        if (c.stored) {
            // The text "7" must be seeded as text to stay distinct from the int 7. Rows may hold
            // only these two kinds, since std::get throws for a float.
            if (const int* i = std::get_if<int>(&*c.stored))
                prefs.SetInt("step", *i);
            else
                prefs.SetString("step", std::get<Text>(*c.stored));
        }
        ObservableData<int> step;
        engine::testing::LogCapture log;
        ConnectPref(step, "step", 4, toRange);
        EXPECT_EQ(step.Value(), c.used);
        EXPECT_EQ(prefs.Find("step"), Stored(V{c.used}));
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.reported ? 1 : 0);
    }
}

} // namespace
