#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "tests/engine/prefs/PrefsTestUtil.h"

// Stores on disks that refuse writes: a read-only folder, a disk full before the game starts
// and one that fills while it plays. Each runs on a small tmpfs of its own (root only).

using engine::LogLevel;
using engine::Prefs;
using prefs_test::LogCapture;
using prefs_test::ReadBytes;
using prefs_test::SmallDisk;
using prefs_test::TempDir;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<engine::World> NewWorld() {
    return std::make_unique<engine::World>(std::make_unique<engine::VirtualClock>(1.0 / 60));
}

// A store holding a few values of a game in progress, closed or left as a killed run leaves it.
void WriteStore(const std::string& path, bool leaveLog) {
    Prefs p;
    ASSERT_TRUE(p.Open(path));
    p.SetInt("Level", 3);
    p.SetInt("QuestProgress", 2);
    p.SetString("___lootable_balance", R"({"money":120})");
    p.Save();
    if (!leaveLog) return;
    // A copy of the files while the store is open is what a kill leaves behind.
    p.SetInt("Level", 4); // only in the log
    p.Save();
    for (const char* s : {"", "-wal", "-shm"})
        fs::copy_file(path + s, path + ".killed" + s);
}

class PrefsDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
    }

    SmallDisk disk{1 << 20};
    std::string path = disk.File("prefs.db");
    LogCapture log;
    Prefs prefs;
};

struct ReadOnlyCase {
    const char* name;
    bool leftLog;
    int level; // what a reader sees
};

class ReadOnlyFolder : public PrefsDisk, public ::testing::WithParamInterface<ReadOnlyCase> {};

} // namespace

TEST_P(ReadOnlyFolder, KeepsWhatWasReadAndTouchesNothing) {
    {
        TempDir elsewhere;
        const std::string made = elsewhere.File("prefs.db");
        WriteStore(made, GetParam().leftLog);
        const std::string from = GetParam().leftLog ? made + ".killed" : made;
        for (const char* s : {"", "-wal", "-shm"})
            if (fs::exists(from + s)) fs::copy_file(from + s, path + s);
    }
    ASSERT_TRUE(disk.MakeReadOnly());
    const std::string bytes = ReadBytes(path);

    EXPECT_FALSE(prefs.Open(path));
    EXPECT_EQ(prefs.Status(), Prefs::SaveStatus::Unavailable);
    EXPECT_EQ(prefs.GetInt("Level"), GetParam().level);
    EXPECT_EQ(prefs.GetInt("QuestProgress"), 2);
    EXPECT_EQ(prefs.GetString("___lootable_balance"), R"({"money":120})");
    EXPECT_EQ(log.Count(LogLevel::Error, "will not be saved"), 1);

    // Play goes on in memory; the file is never written.
    auto world = NewWorld();
    world->AddHook(engine::Phase::Update, "win", [&] { prefs.SetInt("Level", prefs.GetInt("Level") + 1); });
    world->Step();
    EXPECT_EQ(prefs.GetInt("Level"), GetParam().level + 1);
    world.reset();
    prefs.Close();
    EXPECT_EQ(ReadBytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Stores, ReadOnlyFolder,
                         ::testing::Values(ReadOnlyCase{"ClosedCleanly", false, 3},
                                           ReadOnlyCase{"LeftByAKilledRun", true, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsDisk, ADiskFullAtStartKeepsWhatWasRead) {
    WriteStore(path, false);
    ASSERT_GT(disk.Fill(), 0u);
    const bool opened = prefs.Open(path);
    // Whether SQLite still finds room for its log depends on the disk; either way nothing read
    // is dropped, and a store that cannot write says so.
    EXPECT_EQ(prefs.GetInt("Level"), 3);
    EXPECT_EQ(prefs.GetInt("QuestProgress"), 2);
    if (!opened) {
        EXPECT_EQ(prefs.Status(), Prefs::SaveStatus::Unavailable);
    }
    prefs.Close();
    disk.FreeSpace();
    Prefs reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.GetInt("Level"), 3);
}

TEST_F(PrefsDisk, ChangesMadeWhileTheDiskIsFullReachItOnceThereIsSpace) {
    ASSERT_TRUE(prefs.Open(path));
    prefs.SetInt("Level", 1);
    prefs.Save();
    auto world = NewWorld();
    ASSERT_GT(disk.Fill(), 0u);

    // The level is won on a full disk; nobody calls Save() again after that frame.
    world->AddHook(engine::Phase::Update, "win", [&, done = false]() mutable {
        if (done) return;
        done = true;
        prefs.SetInt("Level", 2);
        prefs.SetString("pad", std::string(64 * 1024, 'p')); // more than any free corner of a page
    });
    const uint64_t before = prefs.CommitCount();
    for (int i = 0; i < 3; ++i)
        world->Step();
    EXPECT_EQ(prefs.CommitCount(), before);
    EXPECT_EQ(prefs.Status(), Prefs::SaveStatus::Failing);
    EXPECT_TRUE(prefs.HasUncommittedChanges());
    EXPECT_EQ(log.Count(LogLevel::Error, "could not save"), 1) << "reported once, not every frame";

    disk.FreeSpace();
    world->Step();
    EXPECT_EQ(prefs.CommitCount(), before + 1);
    EXPECT_EQ(prefs.Status(), Prefs::SaveStatus::Ok);
    EXPECT_FALSE(prefs.HasUncommittedChanges());
    world.reset();
    prefs.Close();
    Prefs reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.GetInt("Level"), 2);
    EXPECT_TRUE(reader.CheckIntegrity());
}

TEST_F(PrefsDisk, AFullDiskSavesIntoTheSpaceOfAFoldedLog) {
    ASSERT_TRUE(prefs.Open(path));
    prefs.SetString("big", std::string(48 * 1024, '-'));
    prefs.Close(); // folds the log back: the file now has the pages
    ASSERT_TRUE(prefs.Open(path));
    // Rewriting the same pages grows the log but not the file: folding the log back frees it all.
    for (int i = 0; i < 8; ++i) {
        prefs.SetString("big", std::string(48 * 1024, char('a' + i)));
        ASSERT_TRUE(prefs.CommitNow());
    }
    ASSERT_GT(fs::file_size(path + "-wal"), 256u * 1024);
    ASSERT_GT(disk.Fill(), 0u);

    prefs.SetInt("Level", 7);
    EXPECT_TRUE(prefs.CommitNow()) << (log.Lines().empty() ? "" : log.Lines().back().text);
    EXPECT_EQ(prefs.Status(), Prefs::SaveStatus::Ok);
    prefs.Close();
    Prefs reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.GetInt("Level"), 7);
    EXPECT_EQ(reader.GetString("big"), std::string(48 * 1024, 'h'));
}
