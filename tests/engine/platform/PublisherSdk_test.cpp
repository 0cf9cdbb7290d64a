// The SDK seam keeps a bounded window of design events and rotates its log at a size limit, so a
// long session neither grows in memory nor fills the disk.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/PublisherSdk.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::PublisherSdk;

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class PublisherSdkTest : public engine::testing::TestWorld {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        char templ[] = "/tmp/gs-sdk-XXXXXX";
        ASSERT_TRUE(mkdtemp(templ));
        dir = templ;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(PublisherSdkTest, KeepsOnlyTheLatestEventsInMemoryButCountsThemAll) {
    auto& sdk = PublisherSdk::Get();
    const size_t total = PublisherSdk::kKeptEvents * 4 + 3;
    for (size_t i = 0; i < total; ++i)
        sdk.RecordDesignEvent("QuestCompleted:Lift:" + std::to_string(i), 0.0f);
    ASSERT_EQ(sdk.DesignEvents().size(), PublisherSdk::kKeptEvents);
    EXPECT_EQ(sdk.DesignEventCount(), total);
    EXPECT_EQ(sdk.DesignEvents().front().name,
              "QuestCompleted:Lift:" + std::to_string(total - PublisherSdk::kKeptEvents));
    EXPECT_EQ(sdk.DesignEvents().back().name, "QuestCompleted:Lift:" + std::to_string(total - 1));
}

TEST_F(PublisherSdkTest, TheLogRotatesAtItsLimitInWholeLinesAndKeepsOneOldLog) {
    auto& sdk = PublisherSdk::Get();
    const auto log = dir / "analytics.log";
    {
        // A log left by an earlier run counts towards the limit.
        std::ofstream(log) << std::string(900, 'x') << "\n";
    }
    sdk.SetLogPath(log.string());
    sdk.SetLogLimit(1000);
    for (int i = 0; i < 500; ++i)
        sdk.RecordDesignEvent("NodeUpgraded:Wash:" + std::to_string(i), 0.0f);
    ASSERT_TRUE(std::filesystem::exists(log));
    ASSERT_TRUE(std::filesystem::exists(dir / "analytics.log.1"));
    EXPECT_LE(std::filesystem::file_size(log), 1000u);
    EXPECT_LE(std::filesystem::file_size(dir / "analytics.log.1"), 1000u);
    EXPECT_FALSE(std::filesystem::exists(dir / "analytics.log.2"));
    // Newest last, nothing split: the two files end with consecutive whole events.
    const auto current = Lines(log), previous = Lines(dir / "analytics.log.1");
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(previous.empty());
    EXPECT_EQ(current.back(), "NodeUpgraded:Wash:499\t0");
    const int firstNow = std::stoi(current.front().substr(current.front().rfind(':') + 1));
    EXPECT_EQ(previous.back(), "NodeUpgraded:Wash:" + std::to_string(firstNow - 1) + "\t0");
    for (const auto& line : current)
        EXPECT_EQ(line.rfind("NodeUpgraded:Wash:", 0), 0u) << line;
}

} // namespace
