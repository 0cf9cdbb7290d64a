#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "tests/engine/prefs/PrefsTestUtil.h"

using engine::Prefs;
using prefs_test::RawDb;
using prefs_test::TempDir;

namespace {

constexpr int kIntKeys = 6;

std::string IntKey(int k) {
    return "iteration " + std::to_string(k);
}

// A text that spans several pages and changes size every iteration, so that the log grows fast
// enough for kills to land in checkpoints too.
std::string TextFor(int iteration) {
    return std::to_string(iteration) + ":" + std::string(size_t(8000 + iteration * 997 % 24000), 'x');
}

// The child: runs frames as fast as it can; each frame sets every key to the frame's iteration
// number and saves, and after the frame (its commit done) reports the number on `reportFd`.
[[noreturn]] void RunWriter(const std::string& path, int reportFd) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    engine::SetLogSink([](engine::LogLevel, std::string_view) {});
    auto* prefs = new Prefs; // never freed: the process is killed
    if (!prefs->Open(path)) _exit(2);
    int iteration = prefs->GetInt(IntKey(0));
    auto* world = new engine::World(std::make_unique<engine::VirtualClock>(1.0 / 60));
    world->AddHook(engine::Phase::Update, "writer", [&] {
        ++iteration;
        for (int k = 0; k < kIntKeys; ++k) {
            prefs->SetInt(IntKey(k), iteration);
            prefs->Save();
        }
        prefs->SetString("text", TextFor(iteration));
        prefs->Save();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        world->Step();
        if (write(reportFd, &iteration, sizeof iteration) != sizeof iteration) _exit(3);
    }
    _exit(0);
}

// What a kill left: the iteration all keys agree on, or a failure.
::testing::AssertionResult ReadCompleteSave(const std::string& path, int& iteration) {
    iteration = 0;
    if (!std::filesystem::exists(path)) return ::testing::AssertionSuccess(); // killed before it opened
    RawDb raw(path, /*keepLog=*/true); // the next writer finds the log as the kill left it
    if (!raw.IntegrityOk()) return ::testing::AssertionFailure() << "the file fails its integrity check";
    if (raw.Column("SELECT name FROM sqlite_schema WHERE name = 'prefs'").empty())
        return ::testing::AssertionSuccess(); // killed while it made the table
    const auto ints = raw.Column("SELECT value FROM prefs WHERE key LIKE 'iteration %' ORDER BY key");
    const auto texts = raw.Column("SELECT value FROM prefs WHERE key = 'text'");
    if (ints.empty() && texts.empty()) return ::testing::AssertionSuccess(); // before the first commit
    if (ints.size() != kIntKeys || texts.size() != 1)
        return ::testing::AssertionFailure()
               << ints.size() << " integer keys and " << texts.size() << " texts";
    iteration = std::stoi(ints[0]);
    for (const auto& v : ints)
        if (v != ints[0])
            return ::testing::AssertionFailure() << "a mix of iterations: " << v << " and " << ints[0];
    if (texts[0] != TextFor(iteration))
        return ::testing::AssertionFailure() << "the text is not that of iteration " << iteration;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PrefsKill, KilledWriterAlwaysLeavesACompleteRecentSave) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    prefs_test::LogCapture log;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    constexpr int kRounds = 60;
    int stored = 0;     // the iteration the file held at the last check
    int killedBusy = 0; // rounds killed after commits had been confirmed
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunWriter(path, fds[1]);
        }
        close(fds[1]);

        if (round % 4 == 0) {
            // Anywhere, also while it opens and recovers the file.
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        } else {
            pollfd p{fds[0], POLLIN, 0};
            ASSERT_EQ(poll(&p, 1, 20000), 1) << "the writer never committed";
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % (round % 4 == 3 ? 40000 : 5000)));
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;

        int confirmed = stored;
        int reports = 0;
        for (int n; read(fds[0], &n, sizeof n) == sizeof n; ++reports)
            confirmed = std::max(confirmed, n);
        close(fds[0]);
        killedBusy += reports > 0;

        int found = 0;
        ASSERT_TRUE(ReadCompleteSave(path, found));
        // Committed but killed before reporting it: at most one frame more than confirmed.
        EXPECT_GE(found, confirmed) << "lost a confirmed commit";
        EXPECT_LE(found, confirmed + 1);
        stored = found;

        // Now and then the store itself reads it back (which folds the log into the file).
        if (round % 20 != 19) continue;
        Prefs prefs;
        ASSERT_TRUE(prefs.Open(path));
        EXPECT_TRUE(prefs.MovedAsidePath().empty());
        EXPECT_EQ(prefs.GetInt(IntKey(kIntKeys - 1)), found);
    }
    EXPECT_GT(killedBusy, kRounds / 2);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning) + log.Count(engine::LogLevel::Error), 0);
}
