#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/layout/IncludeOrder.h"

namespace {

// The game folders, lowest first, as the build lists them.
std::vector<std::string> GameFolders() {
    std::vector<std::string> out;
    std::istringstream in(GS_GAME_FOLDERS);
    for (std::string folder; std::getline(in, folder, ',');)
        out.push_back(folder);
    return out;
}

// Records and enums that several subsystems share; any game folder may include them.
const std::set<std::string> kSharedGameHeaders = {
    "stacking/StackableId.h",
    "player/JoystickState.h",
    "loot/LootEntry.h",
    "progression/LevelDataRecords.h",
};

std::string Report(const std::vector<layout::Violation>& violations) {
    std::string out;
    for (const auto& v : violations)
        out += "\n  " + layout::Describe(v);
    return out;
}

TEST(FolderOrder, GameFoldersIncludeOnlyFromTheirOwnOrLowerFolders) {
    layout::Rules rules;
    for (const std::string& folder : GameFolders())
        rules.tiers.push_back({folder});
    rules.tiers.push_back({"app"});
    rules.shared = kSharedGameHeaders;

    std::set<std::string> files;
    const auto includes = layout::ScanTree(GS_SOURCE_DIR, GameFolders(), &files);
    // A wrong source path would pass vacuously.
    ASSERT_TRUE(files.count("foundation/Locator.h")) << GS_SOURCE_DIR;
    const auto violations = layout::CheckOrder(includes, rules, files);
    EXPECT_TRUE(violations.empty()) << Report(violations);
}

TEST(FolderOrder, EngineIncludesNoGameCode) {
    layout::Rules rules;
    rules.tiers = {{"engine"}, GameFolders()};
    rules.tiers.back().push_back("app");

    std::set<std::string> files;
    const auto includes = layout::ScanTree(GS_SOURCE_DIR, {"engine"}, &files);
    ASSERT_TRUE(files.count("engine/core/World.h")) << GS_SOURCE_DIR;
    const auto violations = layout::CheckOrder(includes, rules, files);
    EXPECT_TRUE(violations.empty()) << Report(violations);
}

} // namespace
