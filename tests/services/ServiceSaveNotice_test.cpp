/*
 * Drives the save notice through the real preference store, first with a database that another
 * connection locks and then with a path that cannot be opened. The notice is never told of a
 * failure directly: the tests break the store, step frames and read the shown text. The store is
 * shared by the whole process, so the fixture closes and empties it after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/Prefs.h"
#include "services/ServiceSaveNotice.h"
#include "tests/common/TestWorld.h"
#include "tests/engine/prefs/PrefsTestUtil.h"

namespace {

using engine::Prefs;
using game::ServiceSaveNotice;

class SaveNotice : public engine::testing::TestWorld {
protected:
    SaveNotice() { notice = &Make("notice").AddComponent<ServiceSaveNotice>(); }
    ~SaveNotice() override {
        // This body runs before the members are destroyed, so the store lets go of its file while
        // the temporary folder still exists.
        Prefs::Get().Close();
        Prefs::Get().DeleteAll();
    }

    prefs_test::TempDir dir;
    prefs_test::LogCapture log;
    ServiceSaveNotice* notice = nullptr;
};

} // namespace

TEST_F(SaveNotice, StaysWhileSavingFailsAndGoesWhenASaveWorksAgain) {
    const std::string path = dir.File("prefs.db");
    ASSERT_TRUE(Prefs::Get().Open(path));
    StepFrames(2);
    EXPECT_EQ(notice->Shown(), "");
    {
        prefs_test::RawDb other(path);
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK); // the file is held: every commit fails
        // The value is written from inside a frame, and the hook is removed after one. Later
        // commits are therefore retries of that single change.
        engine::HookId win =
            world().AddHook(engine::Phase::Update, "win", [] { Prefs::Get().SetInt("Level", 1); });
        StepFrames(1);
        world().RemoveHook(win);
        StepFrames(1);
        EXPECT_EQ(notice->Shown(), notice->failingText);
        StepFrames(120);
        EXPECT_EQ(notice->Shown(), notice->failingText) << "for as long as it fails";
        // Releases the write lock that BEGIN IMMEDIATE took.
        other.Exec("ROLLBACK");
    }
    StepFrames(2); // the retry commits without anyone saving again
    EXPECT_EQ(notice->Shown(), "");
    EXPECT_FALSE(Prefs::Get().HasUncommittedChanges());
}

TEST_F(SaveNotice, TellsOnceThatProgressCannotBeSaved) {
    // A file where the store's folder should be: nothing can be written.
    prefs_test::WriteBytes(dir.File("blocked"), "x");
    EXPECT_FALSE(Prefs::Get().Open(dir.File("blocked/prefs.db")));
    notice->unavailableSeconds = 2.0f;
    StepFrames(1);
    EXPECT_EQ(notice->Shown(), notice->unavailableText);
    StepSeconds(1.0);
    EXPECT_EQ(notice->Shown(), notice->unavailableText);
    // 2.5 s in all, past the 2 s set above.
    StepSeconds(1.5);
    EXPECT_EQ(notice->Shown(), "");
    StepSeconds(5.0);
    EXPECT_EQ(notice->Shown(), "") << "once, not again";
}
