// The real program with a level that cannot be read: headless it stops at once with the reason
// and a failure code; in a window it shows the reason and keeps running until closed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
            << R"({"objects": [{"name": "Garage", "components": [{"ModelLootableStack": {"maxAmount": 1e20}}]}]})";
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

TEST_F(BrokenLevel, AWindowKeepsRunningAndQuitsWhenAskedTo) {
    // An off-screen window on real time shows the reason; a second after the failure it is asked
    // to quit (SDL turns SIGTERM into a quit event, as closing the window does). Without the quit
    // it would run to its limit of a minute.
    const std::string log = (dir / "window.log").string();
    int status = 0;
    // Leaks are not this test's business: the software GL driver leaks at exit by itself.
    RunCommand("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " + std::string(GS_GEARSTACK) +
                   " --seconds 60" + args + " >" + log +
                   " 2>&1 & pid=$!; for i in $(seq 300); do grep -q 'could not be loaded' " + log +
                   " && break; sleep 0.1; done; sleep 1; kill -TERM $pid; wait $pid",
               &status);
    std::ifstream in(log);
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (out.find("running headless") != std::string::npos) GTEST_SKIP() << "no window here: " << out;
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 3) << out;
    EXPECT_NE(out.find("field 'maxAmount'"), std::string::npos) << out;
    const size_t ran = out.find("ran ");
    ASSERT_NE(ran, std::string::npos) << out;
    const double seconds = std::stod(out.substr(out.find(", ", ran) + 2));
    EXPECT_LT(seconds, 40.0) << "the quit was obeyed: " << out;
}

} // namespace
