#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "tests/common/AllocCounter.h"
#include "tests/engine/prefs/PrefsTestUtil.h"

using engine::LogLevel;
using engine::Prefs;
using prefs_test::LogCapture;
using prefs_test::RawDb;
using prefs_test::TempDir;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<engine::World> NewWorld() {
    return std::make_unique<engine::World>(std::make_unique<engine::VirtualClock>(1.0 / 60));
}

// Equal as stored: floats bit for bit, so NaN and -0 count.
bool SameValue(const Prefs::Value& a, const Prefs::Value& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a)) return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;
    return a == b;
}

class PrefsFile : public ::testing::Test {
protected:
    void Reopen() {
        prefs.Close();
        ASSERT_TRUE(prefs.Open(path));
    }

    TempDir dir;
    std::string path = dir.File("prefs.db");
    LogCapture log;
    Prefs prefs;
};

} // namespace

TEST_F(PrefsFile, EveryKindSurvivesReopenUnchanged) {
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, Prefs::Value>> cases = {
        {"Level", 7},
        {"int min", INT_MIN},
        {"int max", INT_MAX},
        {"float", 3.14159f},
        {"negative zero", -0.0f},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"infinity", -std::numeric_limits<float>::infinity()},
        {"nan", std::numeric_limits<float>::quiet_NaN()},
        {"empty text", ""s},
        {"___lootable_balance", R"({"coins":120,"gems":3})"s},
        {"it's \"quoted\"", "it's \"quoted\" too"s},
        {"x'); DROP TABLE prefs; --", "'); DELETE FROM prefs; --"s},
        {"?1 ?2 :key @v $x", "?3"s},
        {"Ünïcødé ☃", "日本語のテキスト"s},
        {"nul\0inside"s, "a\0b"s},
        {"", "the empty key"s},
        {"long", std::string(200000, 'q')},
    };
    ASSERT_TRUE(prefs.Open(path));
    for (const auto& [key, value] : cases) {
        if (auto* i = std::get_if<int>(&value))
            prefs.SetInt(key, *i);
        else if (auto* f = std::get_if<float>(&value))
            prefs.SetFloat(key, *f);
        else
            prefs.SetString(key, std::get<std::string>(value));
    }
    prefs.Save();
    // Close drops the connection; the values must come back from the file alone.
    Reopen();
    EXPECT_TRUE(prefs.CheckIntegrity());
    for (const auto& [key, value] : cases) {
        std::optional<Prefs::Value> loaded = prefs.Find(key);
        ASSERT_TRUE(loaded) << "missing key: " << key;
        EXPECT_TRUE(SameValue(*loaded, value)) << "changed value of key: " << key;
    }
    RawDb raw(path);
    EXPECT_EQ(raw.Column("SELECT count(*) FROM prefs"),
              std::vector<std::string>{std::to_string(cases.size())});
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

TEST_F(PrefsFile, ManySavesInOneFrameCostOneCommit) {
    ASSERT_TRUE(prefs.Open(path));
    auto world = NewWorld();
    const uint64_t before = prefs.CommitCount();
    std::optional<uint64_t> duringFrame;
    bool saving = true;
    world->AddHook(engine::Phase::Update, "coins", [&] {
        if (!saving) return;
        // A pile of 60 coins credited one by one, each credit saving the balance.
        for (int coin = 1; coin <= 60; ++coin) {
            prefs.SetInt("coins", coin);
            prefs.Save();
        }
    });
    world->AddHook(engine::Phase::PostLateUpdate, "probe", [&] { duringFrame = prefs.CommitCount(); });

    world->Step();
    EXPECT_EQ(duringFrame, before) << "committed before the end of the frame";
    EXPECT_EQ(prefs.CommitCount(), before + 1);
    {
        Prefs reader; // another connection sees what reached the file
        ASSERT_TRUE(reader.Open(path));
        EXPECT_EQ(reader.GetInt("coins"), 60);
    }

    saving = false;
    world->Step();
    EXPECT_EQ(prefs.CommitCount(), before + 1) << "a frame without saves committed";

    // A change without Save() reaches disk with its frame all the same: a claimed quest must not
    // come back after a crash because nobody asked for a save.
    world->AddHook(engine::Phase::Update, "unsaved", [&] { prefs.SetInt("unsaved", 1); });
    world->Step();
    EXPECT_EQ(prefs.CommitCount(), before + 2);
    EXPECT_FALSE(prefs.HasUncommittedChanges());
    Prefs reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.GetInt("unsaved"), 1);
}

// A value kept in memory and changed many times a frame is written by its owner once per commit,
// always in its latest form, until the owner's subscription goes.
TEST_F(PrefsFile, AWriterRunsBeforeEachCommitUntilItsSubscriptionGoes) {
    ASSERT_TRUE(prefs.Open(path));
    auto world = NewWorld();
    struct Kept {
        Prefs* store;
        int value = 0;
        bool changed = false;
        int writes = 0;
        void Write() {
            if (!changed) return;
            changed = false;
            ++writes;
            store->SetInt("kept", value);
        }
    } kept{&prefs};
    engine::Subscription writer;
    prefs.SubscribeBeforeCommit(engine::Action::Bind<&Kept::Write>(&kept), writer);
    const auto change = [&](int v) {
        kept.value = v;
        kept.changed = true;
        prefs.Save();
    };
    world->AddHook(engine::Phase::Update, "changes", [&] {
        for (int v = 1; v <= 30; ++v)
            change(v);
    });
    world->Step();
    EXPECT_EQ(kept.writes, 1) << "thirty changes in a frame, one write";
    {
        Prefs reader;
        ASSERT_TRUE(reader.Open(path));
        EXPECT_EQ(reader.GetInt("kept"), 30);
    }
    world.reset();

    change(31); // outside a frame: written and committed at once
    EXPECT_EQ(kept.writes, 2);
    EXPECT_FALSE(prefs.HasUncommittedChanges());

    writer.Reset();
    change(32);
    prefs.CommitNow();
    EXPECT_EQ(kept.writes, 2) << "a writer whose subscription went is not called";
    EXPECT_EQ(prefs.GetInt("kept"), 31);
}

// A key rewritten every frame with a text of the same length keeps its buffer and its place in
// the list of changed keys: a frame of saves allocates nothing once warm.
TEST_F(PrefsFile, RewritingTheSameKeysEveryFrameAllocatesNothing) {
    Prefs memory; // no file: what is measured is the store's own bookkeeping
    auto world = NewWorld();
    int frame = 0;
    char text[] = "{\"a_long_currency_guid\":100}";
    world->AddHook(engine::Phase::Update, "saves", [&] {
        text[24] = char('0' + frame % 10);
        memory.SetString("___a_key_longer_than_sso", text);
        memory.SetInt("another_key_longer_than_sso", frame);
        memory.Save();
        ++frame;
    });
    for (int i = 0; i < 5; ++i)
        world->Step();
    const uint64_t allocations = engine::testing::AllocationsIn([&] {
        for (int i = 0; i < 30; ++i)
            world->Step();
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(memory.GetInt("another_key_longer_than_sso"), frame - 1);
}

TEST_F(PrefsFile, SaveOutsideAFrameCommitsAtOnce) {
    ASSERT_TRUE(prefs.Open(path));
    prefs.SetInt("no world", 1);
    prefs.Save();
    EXPECT_EQ(prefs.CommitCount(), 1u);

    auto world = NewWorld();
    world->Step();
    prefs.SetInt("between frames", 2);
    prefs.Save();
    EXPECT_EQ(prefs.CommitCount(), 2u);

    Prefs reader;
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.GetInt("no world"), 1);
    EXPECT_EQ(reader.GetInt("between frames"), 2);
}

namespace {
struct SavesOnDestroy : engine::Component {
    Prefs* prefs = nullptr;
    void OnDestroy() override {
        prefs->SetInt("destroyed", prefs->GetInt("destroyed") + 1);
        prefs->Save();
    }
};
} // namespace

TEST_F(PrefsFile, EachWorldCommitsTheSavesOfItsOwnFrames) {
    ASSERT_TRUE(prefs.Open(path));
    // Worlds made one after another often reuse one address; each still gets its commit.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        auto world = NewWorld();
        world->AddHook(engine::Phase::Update, "save", [&] {
            prefs.SetInt("round", round);
            prefs.Save();
        });
        const uint64_t before = prefs.CommitCount();
        world->Step();
        EXPECT_EQ(prefs.CommitCount(), before + 1);

        // A save from a component destroyed in a frame is committed in that frame ...
        auto& c = world->CreateObject("saver").AddComponent<SavesOnDestroy>();
        c.prefs = &prefs;
        world->Destroy(c.GetObject());
        world->Step();
        EXPECT_EQ(prefs.CommitCount(), before + 2);

        // ... and one destroyed with the World at teardown, then.
        world->CreateObject("saver at exit").AddComponent<SavesOnDestroy>().prefs = &prefs;
        world.reset();
        EXPECT_EQ(prefs.CommitCount(), before + 3);
        EXPECT_FALSE(prefs.HasUncommittedChanges());
    }
    Reopen();
    EXPECT_EQ(prefs.GetInt("round"), 3);
    EXPECT_EQ(prefs.GetInt("destroyed"), 6);
}

// Several stores saved in one frame each commit at its end; one that goes in the middle of the
// frame, its commit still pending, is left out and does not hold the others up.
TEST_F(PrefsFile, AStoreGoneBeforeItsPendingCommitIsLeftOut) {
    ASSERT_TRUE(prefs.Open(path));
    auto second = std::make_unique<Prefs>();
    ASSERT_TRUE(second->Open(dir.File("second.db")));
    auto world = NewWorld();
    world->AddHook(engine::Phase::Update, "save", [&] {
        for (Prefs* p : {&prefs, second.get()}) {
            p->SetInt("coins", 5);
            p->Save();
        }
    });
    world->AddHook(engine::Phase::PostLateUpdate, "drop", [&] { second.reset(); });
    const uint64_t before = prefs.CommitCount();
    world->Step();
    EXPECT_EQ(prefs.CommitCount(), before + 1);
    EXPECT_FALSE(prefs.HasUncommittedChanges());
    Prefs reader;
    ASSERT_TRUE(reader.Open(dir.File("second.db")));
    EXPECT_EQ(reader.GetInt("coins"), 5) << "closing committed it";
}

TEST_F(PrefsFile, DeletedKeysAreDeletedOnDisk) {
    ASSERT_TRUE(prefs.Open(path));
    for (const char* k : {"a", "b", "c", "d"})
        prefs.SetInt(k, 1);
    prefs.Save();

    prefs.DeleteKey("a");
    prefs.DeleteKey("b");
    prefs.SetInt("b", 2); // deleted, then set again before the commit
    prefs.SetInt("e", 1);
    prefs.DeleteKey("e"); // set, then deleted before the commit
    prefs.Save();
    Reopen();
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_EQ(prefs.GetInt("b"), 2);
    EXPECT_TRUE(prefs.HasKey("c"));
    EXPECT_FALSE(prefs.HasKey("e"));

    prefs.DeleteAll();
    prefs.SetInt("after wipe", 1);
    prefs.Save();
    Reopen();
    EXPECT_FALSE(prefs.HasKey("c"));
    EXPECT_FALSE(prefs.HasKey("d"));
    EXPECT_EQ(prefs.GetInt("after wipe"), 1);
    RawDb raw(path);
    EXPECT_EQ(raw.Column("SELECT key FROM prefs"), std::vector<std::string>{"after wipe"});
}

TEST_F(PrefsFile, CloseWritesChangesThatWereNeverSaved) {
    ASSERT_TRUE(prefs.Open(path));
    prefs.SetInt("QuestProgress", 4);
    Reopen();
    EXPECT_EQ(prefs.GetInt("QuestProgress"), 4);
}

TEST_F(PrefsFile, ProcessWideStoreSavesAtNormalExit) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Prefs& global = Prefs::Get();
        if (!global.Open(path)) _exit(3);
        global.SetInt("Level", 5); // never saved: the exit does it
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_TRUE(prefs.Open(path));
    EXPECT_EQ(prefs.GetInt("Level"), 5);
}

namespace {
// The write-ahead log's checkpoint sequence number (header bytes 12..15, big-endian): it goes up
// each time the log has been folded back into the file and starts again from its beginning.
uint32_t WalSequence(const std::string& path) {
    std::ifstream in(path + "-wal", std::ios::binary);
    std::string header(16, '\0');
    if (!in.read(header.data(), 16)) return 0;
    uint32_t v = 0;
    for (int i = 12; i < 16; ++i)
        v = v << 8 | uint8_t(header[size_t(i)]);
    return v;
}
} // namespace

TEST_F(PrefsFile, TheLogIsFoldedBackWhileTheGameRuns) {
    ASSERT_TRUE(prefs.Open(path));
    auto commit = [&](int i) {
        prefs.SetString("big", std::to_string(i) + std::string(3500, 'b')); // about one page
        prefs.Save();
    };
    commit(0);
    const uint32_t start = WalSequence(path);
    // A burst of commits grows the log well past the point where it asks to be folded back ...
    int i = 1;
    for (; i < 1500; ++i)
        commit(i);
    // ... and frames with idle time between them let that finish and the log start again.
    for (int frame = 0; frame < 500 && WalSequence(path) == start; ++frame, ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        commit(i);
    }
    const uint32_t afterIdle = WalSequence(path);
    EXPECT_NE(afterIdle, start);
    // Without any idle time the log still does not grow without bound. When it starts again
    // depends on the worker's checkpoint finishing, which a loaded machine can delay: give it
    // room, and hold the bound on the log's size instead.
    for (int n = 0; n < 20000 && WalSequence(path) == afterIdle; ++n, ++i)
        commit(i);
    EXPECT_NE(WalSequence(path), afterIdle);
    EXPECT_LT(fs::file_size(path + "-wal"), 48u << 20);
    Reopen();
    EXPECT_EQ(prefs.GetString("big").substr(0, std::to_string(i - 1).size()), std::to_string(i - 1));
}

TEST_F(PrefsFile, FailedCommitKeepsTheChangesAndRetries) {
    ASSERT_TRUE(prefs.Open(path));
    prefs.SetInt("kept", 1);
    prefs.Save();
    const uint64_t before = prefs.CommitCount();
    log.Clear();
    {
        RawDb other(path);
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK); // another program holds the file
        prefs.SetInt("a", 1);
        EXPECT_FALSE(prefs.CommitNow());
        prefs.SetInt("b", 2);
        prefs.Save();
        EXPECT_EQ(prefs.CommitCount(), before);
        EXPECT_TRUE(prefs.HasUncommittedChanges());
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << "a failing commit is reported once";
        other.Exec("ROLLBACK");
    }
    EXPECT_TRUE(prefs.CommitNow());
    EXPECT_EQ(prefs.CommitCount(), before + 1);
    Reopen();
    EXPECT_EQ(prefs.GetInt("kept"), 1);
    EXPECT_EQ(prefs.GetInt("a"), 1);
    EXPECT_EQ(prefs.GetInt("b"), 2);
}

TEST_F(PrefsFile, RowsOfUnknownKindAreSkippedWithAMessage) {
    ASSERT_TRUE(prefs.Open(path));
    prefs.SetInt("good", 1);
    prefs.SetString("text", "fine");
    prefs.Close();
    {
        RawDb raw(path);
        ASSERT_EQ(raw.Exec("INSERT INTO prefs VALUES('future kind', 9, 'x'), ('int as text', 0, 'seven'),"
                           "('too big', 0, 1099511627776), ('float as text', 1, '2.5')"),
                  SQLITE_OK);
    }
    ASSERT_TRUE(prefs.Open(path));
    EXPECT_EQ(prefs.GetInt("good"), 1);
    EXPECT_EQ(prefs.GetString("text"), "fine");
    for (const char* key : {"future kind", "int as text", "too big", "float as text"}) {
        EXPECT_FALSE(prefs.HasKey(key));
        EXPECT_EQ(log.Count(LogLevel::Warning, key), 1) << key;
    }
    EXPECT_TRUE(prefs.MovedAsidePath().empty());
    // Writing such a key replaces the row.
    prefs.SetInt("future kind", 3);
    Reopen();
    EXPECT_EQ(prefs.GetInt("future kind"), 3);
}

TEST_F(PrefsFile, OpenCreatesMissingFolders) {
    const std::string deep = dir.File("a/b/c/prefs.db");
    ASSERT_TRUE(prefs.Open(deep));
    EXPECT_EQ(prefs.Path(), deep);
    prefs.SetInt("x", 1);
    prefs.Save();
    EXPECT_TRUE(fs::exists(deep));
}

TEST_F(PrefsFile, WithoutAUsableFileTheStoreStaysInMemoryAndTouchesNothing) {
    // A folder where the file should be is not a damaged store: it must not be moved.
    fs::create_directory(path);
    EXPECT_FALSE(prefs.Open(path));
    EXPECT_FALSE(prefs.IsOpen());
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(prefs.MovedAsidePath().empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    prefs.SetInt("memory", 1);
    prefs.Save();
    EXPECT_EQ(prefs.GetInt("memory"), 1);
    EXPECT_EQ(prefs.CommitCount(), 0u);
}

// --- Unreadable files ------------------------------------------------------------------------

namespace {

struct Damage {
    const char* name;
    // Turns a healthy store at `path` (or no file) into the damaged one.
    void (*apply)(const std::string& path);
};

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = char(rng());
    return s;
}

void WriteHealthyStore(const std::string& path) {
    Prefs p;
    ASSERT_TRUE(p.Open(path));
    for (int i = 0; i < 400; ++i)
        p.SetString("key " + std::to_string(i), std::string(200, char('a' + i % 26)));
    p.Close();
}

const Damage kDamages[] = {
    {"GarbageWithGarbageLog",
     [](const std::string& path) {
         prefs_test::WriteBytes(path, RandomBytes(64 * 1024, 1));
         prefs_test::WriteBytes(path + "-wal", RandomBytes(8 * 1024, 2));
         prefs_test::WriteBytes(path + "-shm", RandomBytes(32 * 1024, 3));
     }},
    {"ShortText", [](const std::string& path) { prefs_test::WriteBytes(path, "not a database\n"); }},
    {"Truncated",
     [](const std::string& path) {
         WriteHealthyStore(path);
         fs::resize_file(path, fs::file_size(path) / 2 + 100);
     }},
    {"DamagedPages",
     [](const std::string& path) {
         WriteHealthyStore(path);
         std::string bytes = prefs_test::ReadBytes(path);
         // Page 1 (the schema) stays; the table's pages become noise.
         const std::string noise = RandomBytes(bytes.size() - 8192, 4);
         bytes.replace(4096, noise.size(), noise);
         prefs_test::WriteBytes(path, bytes);
     }},
    {"ForeignTableLayout",
     [](const std::string& path) {
         prefs_test::WriteBytes(path, "");
         RawDb(path).Exec("CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('a', x'00');");
     }},
    // Healthy databases of other programs: never ours to write into.
    {"AnotherProgramsDatabase",
     [](const std::string& path) {
         prefs_test::WriteBytes(path, "");
         RawDb(path).Exec("CREATE TABLE accounts(id INTEGER PRIMARY KEY, name TEXT);"
                          "CREATE INDEX accounts_name ON accounts(name);"
                          "INSERT INTO accounts(name) VALUES('ada'), ('grace');");
     }},
    {"AnotherProgramsDatabaseWithItsLog",
     [](const std::string& path) {
         prefs_test::WriteBytes(path, "");
         RawDb raw(path, /*keepLog=*/true);
         raw.Exec(
             "PRAGMA journal_mode=WAL; CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('keep');");
     }},
    {"StampedByAnotherProgram",
     [](const std::string& path) {
         prefs_test::WriteBytes(path, "");
         RawDb(path).Exec("PRAGMA application_id=1234");
     }},
    {"OurTableAmongOthers",
     [](const std::string& path) {
         prefs_test::WriteBytes(path, "");
         RawDb(path).Exec(
             "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value ANY) "
             "STRICT, WITHOUT ROWID; CREATE TABLE history(at INTEGER); INSERT INTO history "
             "VALUES(1);");
     }},
};

class UnreadableStore : public PrefsFile, public ::testing::WithParamInterface<Damage> {};

} // namespace

TEST_P(UnreadableStore, IsMovedAsideReportedAndReplacedByAFreshFile) {
    GetParam().apply(path);
    const std::string original = prefs_test::ReadBytes(path);
    const std::string originalWal = fs::exists(path + "-wal") ? prefs_test::ReadBytes(path + "-wal") : "";
    log.Clear();

    ASSERT_TRUE(prefs.Open(path));
    const std::string aside = prefs.MovedAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(prefs_test::ReadBytes(aside), original) << "the unreadable file was changed";
    if (!originalWal.empty()) {
        EXPECT_EQ(prefs_test::ReadBytes(aside + "-wal"), originalWal);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning, aside), 1) << "the message names where the file went";
    EXPECT_FALSE(prefs.HasKey("key 1"));
    EXPECT_FALSE(prefs.HasKey("a"));

    prefs.SetInt("fresh", 1);
    prefs.Save();
    log.Clear();
    Reopen();
    EXPECT_EQ(prefs.GetInt("fresh"), 1);
    EXPECT_TRUE(prefs.MovedAsidePath().empty());
    EXPECT_TRUE(prefs.CheckIntegrity());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(prefs_test::ReadBytes(aside), original);
}

INSTANTIATE_TEST_SUITE_P(Damages, UnreadableStore, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsFile, AnEmptyFileIsANewStore) {
    prefs_test::WriteBytes(path, "");
    ASSERT_TRUE(prefs.Open(path));
    EXPECT_TRUE(prefs.MovedAsidePath().empty());
    prefs.SetInt("x", 1);
    prefs.Save();
    Reopen();
    EXPECT_EQ(prefs.GetInt("x"), 1);
    EXPECT_TRUE(prefs.MovedAsidePath().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(PrefsFile, AStoreMadeBeforeStoresWereStampedStillOpens) {
    prefs_test::WriteBytes(path, "");
    RawDb(path).Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value ANY) "
                     "STRICT, WITHOUT ROWID; INSERT INTO prefs VALUES('level', 0, 3);");
    ASSERT_TRUE(prefs.Open(path));
    EXPECT_TRUE(prefs.MovedAsidePath().empty());
    EXPECT_EQ(prefs.GetInt("level"), 3);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(PrefsFile, SecondUnreadableFileGetsItsOwnName) {
    std::vector<std::string> asides;
    for (int i = 0; i < 2; ++i) {
        prefs.Close();
        prefs_test::WriteBytes(path, "garbage " + std::to_string(i) + std::string(1000, '#'));
        fs::remove(path + "-wal");
        fs::remove(path + "-shm");
        ASSERT_TRUE(prefs.Open(path));
        asides.push_back(prefs.MovedAsidePath());
    }
    ASSERT_NE(asides[0], asides[1]);
    EXPECT_EQ(prefs_test::ReadBytes(asides[0]).substr(0, 9), "garbage 0");
    EXPECT_EQ(prefs_test::ReadBytes(asides[1]).substr(0, 9), "garbage 1");
}

// --- Default file -----------------------------------------------------------------------------

namespace {

struct EnvCase {
    const char* name;
    const char* gearstackPrefs;
    const char* xdgDataHome;
    const char* home;
    const char* expected;
};

const EnvCase kEnvCases[] = {
    {"OverrideWins", "/tmp/override.db", "/data", "/home/u", "/tmp/override.db"},
    {"EmptyOverrideIgnored", "", "/data", "/home/u", "/data/gearstack/prefs.db"},
    {"XdgDataHome", nullptr, "/data", "/home/u", "/data/gearstack/prefs.db"},
    {"RelativeXdgIgnored", nullptr, "relative/data", "/home/u", "/home/u/.local/share/gearstack/prefs.db"},
    // SDL's preference folder, which it creates: under a home of the test's own.
    {"HomeFallback", nullptr, nullptr, "/tmp/gs-prefs-home",
     "/tmp/gs-prefs-home/.local/share/gearstack/prefs.db"},
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

class DefaultPath : public ::testing::TestWithParam<EnvCase> {};

} // namespace

TEST_P(DefaultPath, FollowsTheEnvironment) {
    const EnvCase& c = GetParam();
    ScopedEnv a("GEARSTACK_PREFS", c.gearstackPrefs), b("XDG_DATA_HOME", c.xdgDataHome), h("HOME", c.home);
    EXPECT_EQ(Prefs::DefaultPath(), c.expected);
    if (c.home && std::string(c.home).rfind("/tmp/", 0) == 0) std::filesystem::remove_all(c.home);
}

// Without XDG_DATA_HOME the folder is SDL's per-app preference folder, which SDL creates (a
// phone's app storage; on Linux the same place as before).
TEST(DefaultPathFolder, IsSdlsPreferenceFolderWhichExistsAfterwards) {
    prefs_test::TempDir home;
    ScopedEnv a("GEARSTACK_PREFS", nullptr), b("XDG_DATA_HOME", nullptr), h("HOME", home.Path().c_str());
    const std::filesystem::path folder = home.Path() / ".local/share/gearstack";
    ASSERT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(Prefs::DefaultPath(), (folder / "prefs.db").string());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

INSTANTIATE_TEST_SUITE_P(Env, DefaultPath, ::testing::ValuesIn(kEnvCases),
                         [](const auto& info) { return std::string(info.param.name); });
