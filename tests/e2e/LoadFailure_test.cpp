// The real program with a level that cannot be read: headless it stops at once with the reason
// and a failure code; in a window it shows the reason and keeps running until closed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        *status = pclose(pipe);
    } else {
        *status = -1;
    }
    return out;
}

class BrokenLevel : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gs_e2e_broken_" + std::to_string(::getpid()));
    std::string args;
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::copy(GS_ASSET_DIR, dir / "assets", std::filesystem::copy_options::recursive);
        std::ofstream(dir / "assets/Scenes/-BUILD-/Level1.json")
            << R"({"objects": [{"name": "Garage", "components": [{"type": "ModelLootableStack", "maxAmount": 1e20}]}]})";
        args = " --assets " + (dir / "assets").string() + " --prefs " + (dir / "prefs.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(BrokenLevel, HeadlessExitsAtOnceWithTheReasonAndAFailureCode) {
    int status = 0;
    const std::string out = RunCommand(std::string(GS_GEARSTACK) + " --headless --autoplay" + args, &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 3) << out;
    EXPECT_NE(out.find("the level could not be loaded:"), std::string::npos) << out;
    EXPECT_NE(
        out.find(
            "Level1.json: object 'Garage': component 'ModelLootableStack': field 'maxAmount': 1e+20 is out "
            "of range"),
        std::string::npos)
        << out;
    EXPECT_EQ(out.find("autoplay: playing"), std::string::npos) << out;
}

TEST_F(BrokenLevel, AWindowKeepsRunningUntilItIsClosed) {
    // An off-screen window: real frames and real time, nobody to read the splash. The run stops
    // at its time limit, as it would when the window is closed.
    int status = 0;
    const std::string out =
        RunCommand("SDL_VIDEODRIVER=offscreen " + std::string(GS_GEARSTACK) + " --seconds 4" + args, &status);
    if (out.find("running headless") != std::string::npos) GTEST_SKIP() << "no window here: " << out;
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 3) << out;
    EXPECT_NE(out.find("field 'maxAmount'"), std::string::npos) << out;
    EXPECT_NE(out.find("ran "), std::string::npos) << "the frame loop went on to the limit: " << out;
}

} // namespace
