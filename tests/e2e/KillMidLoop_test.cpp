// The game killed in the middle of a car's road (the car on the conveyor, its owner waiting) and
// started again: it resumes where the store says, and the road runs on.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "tests/e2e/RunGame.h"

namespace {

using e2e::RunGame;

const char* const kNodes[] = {"l1_workbench", "l1_tyre_rack", "l1_wheel_bay",  "l1_winch",
                              "l1_parking",   "l1_cashier",   "l1_wheel_bay2", "l1_grand_opening"};

// What a restart reads: the quest reached, the node levels and the balance record.
std::map<std::string, std::string> Saved(const std::string& prefs) {
    auto& store = engine::Prefs::Get();
    std::map<std::string, std::string> out;
    if (!store.Open(prefs)) return out;
    out["QuestProgress"] = std::to_string(store.GetInt("QuestProgress", -1));
    out["Level"] = std::to_string(store.GetInt("Level", -1));
    for (const char* node : kNodes)
        out[node] = std::to_string(store.GetInt(std::string("building_") + node, 0));
    out["balance"] = store.GetString("___lootable_balance", "");
    store.Close();
    return out;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(KillMidLoop, RestartResumesAtTheSameQuestWithTheSameNodesAndBalanceAndTheLoopRunsAgain) {
    const auto dir = std::filesystem::temp_directory_path() / ("gs_kill_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string prefs = (dir / "prefs.db").string();
    const auto log = dir / "first.txt";

    // Played until the first car has been hooked and serviced and drives on to its spot while its
    // owner waits, then killed outright.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        execl(GS_GEARSTACK, GS_GEARSTACK, "--headless", "--autoplay", "--seconds", "900", "--seed", "7",
              "--prefs", prefs.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (ReadAll(log).find("done: Bring wheels to the bay") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string first = ReadAll(log);
    ASSERT_NE(first.find("done: Bring wheels to the bay"), std::string::npos) << first;
    ASSERT_TRUE(WIFSIGNALED(status)) << "killed, not finished: " << first;

    const std::map<std::string, std::string> killed = Saved(prefs);
    ASSERT_FALSE(killed.empty());
    EXPECT_EQ(killed.at("Level"), "0");
    EXPECT_GE(std::stoi(killed.at("QuestProgress")), 12) << "past hooking the first car";
    EXPECT_EQ(killed.at("l1_winch"), "1");
    EXPECT_EQ(killed.at("l1_parking"), "1");

    // A short run without input changes nothing that was saved: same quest, nodes and balance.
    const std::string idle = RunGame("--headless --frames 30 --prefs " + prefs, &status);
    EXPECT_EQ(status, 0) << idle;
    EXPECT_EQ(Saved(prefs), killed);

    // And the loop runs again from there: trucks, the winch, the bays and the cashier, to the win.
    const std::string second =
        RunGame("--headless --autoplay --seconds 900 --seed 7 --prefs " + prefs, &status);
    EXPECT_EQ(status, 0) << second;
    EXPECT_EQ(second.find("quest 1 done"), std::string::npos) << "nothing is played twice" << second;
    const size_t won = second.find("autoplay: won level 1 in ");
    ASSERT_NE(won, std::string::npos) << second;
    int cars = 0;
    double seconds = 0;
    ASSERT_EQ(std::sscanf(second.c_str() + won,
                          "autoplay: won level 1 in %lf s of game time; %d cars serviced", &seconds, &cars),
              2);
    EXPECT_GE(cars, 1) << second.substr(won, 200);
    std::filesystem::remove_all(dir);
}

} // namespace
