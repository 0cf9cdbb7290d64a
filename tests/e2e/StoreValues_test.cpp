// The real game booted from stores holding values that make no sense: each is reported, the
// store is copied aside once as it was, and the game plays on with the nearest sound value.
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/PublisherSdk.h"
#include "engine/prefs/Prefs.h"
#include "flow/SGameStates.h"
#include "flow/ServiceGameCore.h"
#include "foundation/Locator.h"
#include "quests/ServiceQuestQueue.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/prefs/PrefsTestUtil.h"

namespace {

using namespace game;
using engine::LogLevel;
using engine::Prefs;
namespace fs = std::filesystem;

// Stands for the number of quests of level 1, which a test cannot write down in advance.
constexpr int kQuestCount = INT_MIN;

// One key of the store under test. The two values may differ in type: a text under "Level" is
// expected to come back as the number 0.
struct Stored {
    const char* key;
    Prefs::Value value;
    Prefs::Value sound; // what the game uses and saves instead
};

// The values of one case are written to the same store before a single boot. The name becomes part
// of the test's name, so it must be unique and made of letters, digits or underscores.
struct UnsoundCase {
    const char* name;
    std::vector<Stored> values;
};

// Expected values are the nearest limit where there is one: a balance of 3000000000 becomes
// 2147483647, the largest int, and -50 becomes 0. A balance that is no record at all becomes the
// empty record {}.
const UnsoundCase kCases[] = {
    {"NegativeLevel", {{"Level", -5, 0}}},
    {"LevelBeyondAnyPlayed", {{"Level", INT_MAX, ServiceGameCore::MaxLevel}}},
    {"LevelThatIsAText", {{"Level", std::string("three"), 0}}},
    {"NegativeQuestProgress", {{"QuestProgress", -3, 0}}},
    {"QuestProgressBeyondTheLastQuest", {{"QuestProgress", 999, kQuestCount}}},
    {"NegativeNodeLevel", {{"building_l1_workbench", -4, 0}}},
    {"NodeLevelBeyondTheLastUpgrade", {{"building_l1_workbench", 2'000'000'000, 1}}},
    {"NegativeBalance",
     {{"___lootable_balance", std::string(R"({"money":-50})"), std::string(R"({"money":0})")}}},
    {"BalanceBeyondTheIntRange",
     {{"___lootable_balance", std::string(R"({"money":3000000000})"),
       std::string(R"({"money":2147483647})")}}},
    {"BalanceThatIsNotARecord", {{"___lootable_balance", std::string("[1,2]"), std::string("{}")}}},
    {"BalanceThatIsNotJson", {{"___lootable_balance", std::string("money=5"), std::string("{}")}}},
    {"BalanceThatIsANumber", {{"___lootable_balance", 5, std::string("{}")}}},
    // Two at once: both reported, the store copied once.
    {"TwoUnsoundValues", {{"Level", -1, 0}, {"QuestProgress", -1, 0}}},
};

class UnsoundStoreValue : public engine::testing::TestWorld,
                          public ::testing::WithParamInterface<UnsoundCase> {
protected:
    // The store, the templates, the build list and the input are reached through process-wide
    // access points, so each test resets them before it boots, or state from an earlier test could
    // leak in.
    UnsoundStoreValue() {
        engine::Prefs::Get().Close();
        engine::Prefs::Get().DeleteAll();
        engine::AssetDatabase::Get().ForgetTemplates();
        engine::SceneManager::Get().LoadBuildList();
        engine::Input::Attach(world());
    }
    // This body runs before the members are destroyed, so the store is closed while dir still
    // exists.
    ~UnsoundStoreValue() override {
        engine::Prefs::Get().Close();
        engine::Prefs::Get().DeleteAll();
    }

    // False, not a crash, while the game is still starting: a missing service, one of another type
    // and a core without a state all count as not playing.
    static bool Playing() {
        auto* core = dynamic_cast<ServiceGameCore*>(Locator::Resolve<IGameCore>());
        return core && core->State() && std::string(core->State()->Name()) == "SGameLevelPlay";
    }
    // Steps the world until play begins or 60 seconds have passed on the world's clock. The state
    // is asked once more at the end, so play reached on the very last step still counts.
    bool BootUntilPlaying() {
        engine::PublisherSdk::Get().Start();
        engine::SceneManager::Get().LoadScene("Scenes/Start");
        const double end = clock().Now() + 60.0;
        while (!Playing() && clock().Now() < end)
            world().Step();
        return Playing();
    }
    // Looks only at the top of the test's directory. A "-wal" file is SQLite's write-ahead log
    // beside a database, so it is not counted as a second copy.
    std::vector<fs::path> RepairCopies() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            if (const std::string name = e.path().filename().string();
                name.find(".before-repair-") != std::string::npos && !name.ends_with("-wal"))
                out.push_back(e.path());
        return out;
    }

    // Must stay above path, whose initializer calls dir.File: members are initialized in the order
    // they are declared.
    prefs_test::TempDir dir;
    std::string path = dir.File("prefs.db");
};

} // namespace

// A separate Prefs writes the unsound values, then the game boots from that file through the
// shared one. The results are checked in the log, in the copy, in memory and on disk.
TEST_P(UnsoundStoreValue, IsReportedCopiedAsideOnceAndReplacedByASoundOne) {
    {
        Prefs writer;
        ASSERT_TRUE(writer.Open(path));
        for (const Stored& s : GetParam().values) {
            // Only int and string values are handled; a case holding another kind would throw from
            // std::get.
            if (const int* i = std::get_if<int>(&s.value))
                writer.SetInt(s.key, *i);
            else
                writer.SetString(s.key, std::get<std::string>(s.value));
        }
        writer.Save();
    }
    // Taken after the writer is gone and before the game opens the file, so it is the state the
    // copy must match byte for byte.
    const std::string original = prefs_test::ReadBytes(path);
    // Starts before the store is opened, so a report made during opening is counted too.
    prefs_test::LogCapture log;
    ASSERT_TRUE(engine::Prefs::Get().Open(path));

    ASSERT_TRUE(BootUntilPlaying()) << "the game did not reach play";
    auto* quests = dynamic_cast<ServiceQuestQueue*>(Locator::Resolve<IQuestQueue>());
    ASSERT_NE(quests, nullptr);
    world().Step(); // the frame's end commits the replacements

    const std::vector<fs::path> copies = RepairCopies();
    // Exactly one, also for TwoUnsoundValues, where two keys are replaced. The checks below index
    // copies[0], so the test must stop here if there is none.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(prefs_test::ReadBytes(copies[0].string()), original) << "the copy is the file as it was";
    EXPECT_EQ(engine::Prefs::Get().RepairCopyPath(), copies[0].string());

    // A second connection reads the file itself, which shows that the replacements were saved and
    // not just held in memory.
    Prefs reader;
    ASSERT_TRUE(reader.Open(path));
    for (const Stored& s : GetParam().values) {
        SCOPED_TRACE(s.key);
        // The key is matched with its quotes, as in "Level" holds, and a second report of the same
        // key fails the test as well.
        EXPECT_EQ(log.Count(LogLevel::Error, std::string("\"") + s.key + "\" holds"), 1);
        Prefs::Value sound = s.sound;
        // The placeholder is swapped for the real count once the quests are loaded, so a stored
        // progress of 999 is expected to become the size of Quests().
        if (sound == Prefs::Value(kQuestCount)) sound = int(quests->Quests().size());
        EXPECT_EQ(engine::Prefs::Get().Find(s.key), sound) << "in play";
        EXPECT_EQ(reader.Find(s.key), sound) << "on disk";
    }
}

// The case name ends the test's name, so a failure shows NegativeLevel instead of an index.
INSTANTIATE_TEST_SUITE_P(Values, UnsoundStoreValue, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
// Borrows the boot helpers for a plain TEST_F. No parameter is set here, so GetParam must not be
// called.
class LevelCounter : public UnsoundStoreValue {};
} // namespace

TEST_F(LevelCounter, WinningTheLastCountedLevelStaysThereInsteadOfWrapping) {
    ASSERT_TRUE(engine::Prefs::Get().Open(path));
    engine::Prefs::Get().SetInt("Level", ServiceGameCore::MaxLevel);
    ASSERT_TRUE(BootUntilPlaying());
    // Needs no null check: BootUntilPlaying returned true, which already required this same cast
    // to succeed.
    auto* core = dynamic_cast<ServiceGameCore*>(Locator::Resolve<IGameCore>());
    core->FinishLevel();
    world().Step();
    EXPECT_EQ(core->Level.Value(), ServiceGameCore::MaxLevel);
    EXPECT_TRUE(RepairCopies().empty()) << "the largest level is a sound one";
}
