// Deterministic replay: an autoplay run recorded with --record and played back with --replay from
// the same (empty) store ends in the same store contents, key by key.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

std::string Play(const std::string& args, int* status) {
    std::string out;
    if (FILE* pipe = popen((std::string(GS_GEARSTACK) + " " + args + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        *status = pclose(pipe);
    } else {
        *status = -1;
    }
    return out;
}

// Every key with its kind and value, in key order.
std::vector<std::string> StoreContents(const std::filesystem::path& file) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {"<cannot open " + file.string() + ">"};
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs ORDER BY key", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < 3; ++c) {
            const unsigned char* text = sqlite3_column_text(st, c);
            row += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

class Replay : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gs_e2e_replay_" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::remove_all(dir);
        for (const char* d : {"recorded", "replayed", "cut"})
            std::filesystem::create_directories(dir / d);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Prefs(const char* run) const { return (dir / run / "prefs.db").string(); }
};

TEST_F(Replay, ARecordedAutoplayRunReplaysToTheSameStoreContents) {
    const std::string record = (dir / "input.txt").string();
    int status = 0;
    // A minute and a half of play reaches the car loop (builds, a hooked car, wheels delivered);
    // a whole first level lasts minutes, too long to play three times under the sanitizers.
    const std::string recorded = Play("--headless --autoplay --seconds 90 --seed 11 --prefs " +
                                          Prefs("recorded") + " --record " + record,
                                      &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << recorded; // the time limit, before the win
    ASSERT_NE(recorded.find("done: Hook your first car to the winch"), std::string::npos) << recorded;

    const std::string replayed =
        Play("--headless --prefs " + Prefs("replayed") + " --replay " + record, &status);
    ASSERT_EQ(status, 0) << replayed;
    EXPECT_EQ(replayed.find("autoplay"), std::string::npos) << "the replay plays by itself, without autoplay";
    const auto expected = StoreContents(Prefs("recorded"));
    EXPECT_GT(expected.size(), 3u);
    EXPECT_EQ(StoreContents(Prefs("replayed")), expected);
    // Both ran the same frames.
    const auto ran = [](const std::string& out) {
        const size_t at = out.rfind("ran ");
        return out.substr(at, out.find('\n', at) - at);
    };
    EXPECT_EQ(ran(replayed), ran(recorded));

    // The comparison has teeth: without the second half of the input the store ends elsewhere.
    std::ifstream in(record);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), 100u);
    std::ofstream cut(dir / "cut.txt");
    for (size_t i = 0; i < lines.size(); ++i)
        if (i < lines.size() / 2 || lines[i].rfind("end ", 0) == 0) cut << lines[i] << "\n";
    cut.close();
    Play("--headless --prefs " + Prefs("cut") + " --replay " + (dir / "cut.txt").string(), &status);
    EXPECT_NE(StoreContents(Prefs("cut")), expected);
}

TEST_F(Replay, AMalformedRecordIsRefusedWithItsLine) {
    std::ofstream(dir / "bad.txt") << "gearstack-input 1\n12 move 0 360 900\n11 jump\nend 20\n";
    int status = 0;
    const std::string out =
        Play("--headless --prefs " + Prefs("replayed") + " --replay " + (dir / "bad.txt").string(), &status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("bad.txt:3: the frames go back"), std::string::npos) << out;
}

} // namespace
