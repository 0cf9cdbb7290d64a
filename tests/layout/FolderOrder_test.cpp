#include <filesystem>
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

// Records and enums that several subsystems share, and the base that stations of every folder
// derive from; any game folder may include them.
const std::set<std::string> kSharedGameHeaders = {
    "stacking/StackableId.h",         "player/JoystickState.h",          "loot/LootEntry.h",
    "progression/LevelDataRecords.h", "progression/ALevelNodeContent.h", "cars/ServiceType.h",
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

// Lowest first. Objects, reflection and tasks lean on each other; the systems over them only on
// that base (and the platform on input); rendering draws what animation, particles and the
// platform provide; the UI draws through the renderer; the runner drives them all.
const std::vector<std::vector<std::string>> kEngineTiers = {
    {"engine/core", "engine/reflect", "engine/tasks"},
    {"engine/anim", "engine/assets", "engine/audio", "engine/input", "engine/jobs", "engine/nav", "engine/particles",
     "engine/physics", "engine/platform", "engine/prefs", "engine/spline"},
    {"engine/render"},
    {"engine/ui"},
    {"engine/runner"},
};

TEST(FolderOrder, EngineFoldersIncludeOnlyFromTheirOwnOrLowerTiersAndNoGameCode) {
    layout::Rules rules;
    rules.tiers = kEngineTiers;
    rules.tiers.push_back(GameFolders());
    rules.tiers.back().push_back("app");

    // A folder missing from the tiers would not be judged at all.
    std::set<std::string> listed;
    for (const auto& tier : kEngineTiers)
        listed.insert(tier.begin(), tier.end());
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(GS_SOURCE_DIR) / "engine")) {
        if (entry.is_directory()) {
            EXPECT_TRUE(listed.count("engine/" + entry.path().filename().string())) << entry.path();
        }
    }

    std::set<std::string> files;
    const auto includes = layout::ScanTree(GS_SOURCE_DIR, {"engine"}, &files);
    ASSERT_TRUE(files.count("engine/core/World.h")) << GS_SOURCE_DIR;
    const auto violations = layout::CheckOrder(includes, rules, files);
    EXPECT_TRUE(violations.empty()) << Report(violations);
}

} // namespace
