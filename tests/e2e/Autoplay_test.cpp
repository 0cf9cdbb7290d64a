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
    const auto dir = std::filesystem::temp_directory_path() / ("gs_e2e_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string prefs = (dir / "prefs.db").string();

    int status = 0;
    // Bounded: at most ten minutes of game time to win.
    const std::string first = RunGame("--headless --autoplay --seconds 600 --seed 7 --prefs " + prefs, &status);
    EXPECT_EQ(status, 0) << first;
    EXPECT_NE(first.find("autoplay: won level 1"), std::string::npos) << first;
    EXPECT_NE(first.find("quest 1 done"), std::string::npos) << first;
    EXPECT_NE(first.find("done: Pick up 3 tyres at the rack"), std::string::npos)
        << "an item pick-up quest" << first;
    EXPECT_NE(first.find("done: Fit the wheels on the lift"), std::string::npos)
        << "and their drop-off" << first;
    EXPECT_NE(first.find("autoplay: reached level 2"), std::string::npos) << first;
    EXPECT_EQ(first.find("error:"), std::string::npos) << first;
    EXPECT_NE(first.find("sound: no audio device"), std::string::npos) << "headless runs stay silent" << first;

    auto& store = engine::Prefs::Get();
    ASSERT_TRUE(store.Open(prefs));
    EXPECT_EQ(store.GetInt("Level", -1), 1);
    EXPECT_EQ(store.GetInt("QuestProgress", -1), 0);
    EXPECT_EQ(store.GetInt("StartAmount", -1), 0);
    const auto balances = nlohmann::json::parse(store.GetString("___lootable_balance", "{}"), nullptr, false);
    ASSERT_FALSE(balances.is_discarded());
    for (auto it = balances.begin(); it != balances.end(); ++it) {
        if (it.value().is_number()) {
            EXPECT_EQ(it.value().get<int>(), 0) << it.key();
        }
    }
    store.Close();

    const std::string second = RunGame("--headless --seconds 5 --prefs " + prefs, &status);
    EXPECT_EQ(status, 0) << second;
    EXPECT_NE(second.find("SGameLevelPlay"), std::string::npos) << second;
    ASSERT_TRUE(store.Open(prefs));
    EXPECT_EQ(store.GetInt("Level", -1), 1) << "the second run plays level 2 (level number 1)";
    store.Close();
    std::filesystem::remove_all(dir);
}

} // namespace
