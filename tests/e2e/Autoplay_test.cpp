// The whole game, headless: the real program plays level 1 by itself from an empty store.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/prefs/Prefs.h"
#include "tests/e2e/RunGame.h"

namespace {

using e2e::RunGame;

TEST(Autoplay, WinsLevelOneFromAnEmptyStoreAndTheNextRunStartsLevelTwo) {
    // The process id keeps runs going on at the same time apart; clearing the folder first means a
    // leftover prefs.db cannot stand in for the empty store.
    const auto dir = std::filesystem::temp_directory_path() / ("gs_e2e_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string prefs = (dir / "prefs.db").string();

    int status = 0;
    // Bounded: at most fifteen minutes of game time to win.
    const std::string first =
        RunGame("--headless --autoplay --seconds 900 --seed 7 --prefs " + prefs, &status);
    EXPECT_EQ(status, 0) << first;
    EXPECT_NE(first.find("autoplay: won level 1"), std::string::npos) << first;
    EXPECT_NE(first.find("quest 1 done"), std::string::npos) << first;
    EXPECT_NE(first.find("done: Pick up 2 tyres at the rack"), std::string::npos)
        << "an item pick-up quest" << first;
    EXPECT_NE(first.find("done: Hook your first car to the winch"), std::string::npos) << "the rope" << first;
    EXPECT_NE(first.find("done: Bring wheels to the bay"), std::string::npos) << "a car serviced" << first;
    // The level's money comes from its cars: at least five of them, more than gifts and rewards
    // gave, in three to twelve minutes of game time.
    int cars = 0;
    long earned = 0, fromCars = 0, gifts = 0;
    double seconds = 0;
    const size_t won = first.find("autoplay: won level 1 in ");
    ASSERT_NE(won, std::string::npos) << first;
    // sscanf starts at the found offset and returns how many numbers it converted, so 5 means that
    // the wording matched up to the last figure. A change to the program's summary line has to be
    // repeated in this format.
    ASSERT_EQ(std::sscanf(
                  first.c_str() + won,
                  "autoplay: won level 1 in %lf s of game time; %d cars serviced; money earned %ld (%ld from "
                  "cars, %ld from gifts and quest rewards)",
                  &seconds, &cars, &earned, &fromCars, &gifts),
              5)
        << first.substr(won, 200);
    EXPECT_GE(cars, 5);
    EXPECT_GT(fromCars, gifts);
    EXPECT_GE(seconds, 180.0);
    EXPECT_LE(seconds, 720.0);
    EXPECT_NE(first.find("autoplay: reached level 2"), std::string::npos) << first;
    EXPECT_EQ(first.find("error:"), std::string::npos) << first;
    EXPECT_NE(first.find("sound: no audio device"), std::string::npos) << "headless runs stay silent" << first;

    auto& store = engine::Prefs::Get();
    ASSERT_TRUE(store.Open(prefs));
    // Levels count from 0, so a stored 1 is level 2. The -1 default makes a missing key fail,
    // where a default of 0 would let the two checks below pass on a key never written.
    EXPECT_EQ(store.GetInt("Level", -1), 1);
    EXPECT_EQ(store.GetInt("QuestProgress", -1), 0);
    EXPECT_EQ(store.GetInt("StartAmount", -1), 0);
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // line turns into a test failure. A missing key reads as an empty object and passes, since
    // there is no balance left over to check.
    const auto balances = nlohmann::json::parse(store.GetString("___lootable_balance", "{}"), nullptr, false);
    ASSERT_FALSE(balances.is_discarded());
    for (auto it = balances.begin(); it != balances.end(); ++it) {
        if (it.value().is_number()) {
            EXPECT_EQ(it.value().get<int>(), 0) << it.key();
        }
    }
    // The store is closed before the second run opens the same file, and opened again afterwards
    // to read what that run left.
    store.Close();

    // Without --autoplay nothing plays the level, so five seconds only have to reach the play
    // state, and Level should still be 1.
    const std::string second = RunGame("--headless --seconds 5 --prefs " + prefs, &status);
    EXPECT_EQ(status, 0) << second;
    EXPECT_NE(second.find("SGameLevelPlay"), std::string::npos) << second;
    ASSERT_TRUE(store.Open(prefs));
    EXPECT_EQ(store.GetInt("Level", -1), 1) << "the second run plays level 2 (level number 1)";
    store.Close();
    std::filesystem::remove_all(dir);
}

} // namespace
