// The cost of saving preferences in a frame: 60 Save() calls, each after changing one ~100-byte
// text key (a pile of coins credited one by one), beside the naive way of saving (rewrite the
// whole file, fsync and rename on every save). Goal for the store: at most 0.3 ms per frame.
//
// The files live under the temporary folder ($TMPDIR): put it on a real disk, since fsync on a
// memory file system costs nothing and hides what the naive way pays.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSavesPerFrame = 60;
// Keys already in the store besides the ones a frame changes, as a played game has.
constexpr int kOtherKeys = 200;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "gs-prefs-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        _path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    std::string File(const char* name) const { return (_path / name).string(); }

private:
    fs::path _path;
};

std::string Key(int i) {
    return "node_" + std::to_string(i);
}

// ~100 bytes that differ from frame to frame.
std::string Text(uint64_t frame, int save) {
    std::string s =
        "{\"frame\":" + std::to_string(frame) + ",\"save\":" + std::to_string(save) + ",\"pad\":\"";
    s.resize(97, 'x');
    return s + "\"}";
}

// Frame times, for the counters: mean is what the library reports; the slowest frame shows the
// occasional checkpoint.
struct FrameTimes {
    double total = 0, slowest = 0;
    int64_t frames = 0;
    void Add(double seconds) {
        total += seconds;
        slowest = std::max(slowest, seconds);
        ++frames;
    }
};

double g_storeFrameSeconds = 0; // the store's mean frame, for the naive run's ratio

// One frame: `distinct` saves change 60 different keys, otherwise the same key 60 times.
// `save_calls` 0 changes the keys without calling Save(): the store commits every change at the
// end of its frame anyway, and must still do so in one commit. `changes` 0 is a frame that
// changes nothing, the cost the end-of-frame check adds to every frame.
void BM_StoreFrame(benchmark::State& state) {
    const bool distinct = state.range(0) != 0;
    const bool callsSave = state.range(1) != 0;
    const bool changes = state.range(2) != 0;
    engine::SetLogSink([](engine::LogLevel, std::string_view) {});
    TempDir dir;
    engine::Prefs prefs;
    if (!prefs.Open(dir.File("prefs.db"))) {
        state.SkipWithError("cannot open the store");
        return;
    }
    for (int i = 0; i < kOtherKeys; ++i)
        prefs.SetString(Key(1000 + i), Text(0, i));
    prefs.CommitNow();

    engine::World world(std::make_unique<engine::VirtualClock>(1.0 / 60));
    uint64_t frame = 0;
    world.AddHook(engine::Phase::Update, "saves", [&] {
        for (int i = 0; changes && i < kSavesPerFrame; ++i) {
            prefs.SetString(Key(distinct ? i : 0), Text(frame, i));
            if (callsSave) prefs.Save();
        }
    });
    // The first change registers the end-of-frame commit; an idle run needs one to measure.
    if (!changes) {
        world.AddHook(engine::Phase::Update, "first", [&] {
            if (frame == 1) prefs.SetInt("first", 1);
        });
    }
    FrameTimes times;
    const uint64_t commitsBefore = prefs.CommitCount();
    for (auto _ : state) {
        ++frame;
        const auto t0 = std::chrono::steady_clock::now();
        world.Step(); // the saves, then the end-of-frame commit
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        times.Add(s);
    }
    state.counters["commits/frame"] = double(prefs.CommitCount() - commitsBefore) / double(times.frames);
    state.counters["slowest_ms"] = times.slowest * 1e3;
    if (distinct && callsSave) g_storeFrameSeconds = times.total / double(times.frames);
    prefs.Close();
    engine::SetLogSink({});
}
BENCHMARK(BM_StoreFrame)
    ->ArgNames({"distinct_keys", "save_calls", "changes"})
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The naive store: the whole map as text, written to a new file, fsynced and renamed over the
// old one, on every save.
void RewriteFile(const std::string& path, const std::map<std::string, std::string>& values) {
    std::string out;
    for (const auto& [k, v] : values)
        out += k + "=" + v + "\n";
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot write " + tmp);
    for (size_t done = 0; done < out.size();) {
        const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n <= 0) throw std::runtime_error("write failed");
        done += size_t(n);
    }
    ::fsync(fd);
    ::close(fd);
    std::rename(tmp.c_str(), path.c_str());
}

void BM_NaiveRewriteFrame(benchmark::State& state) {
    TempDir dir;
    const std::string path = dir.File("prefs.txt");
    std::map<std::string, std::string> values;
    for (int i = 0; i < kOtherKeys; ++i)
        values[Key(1000 + i)] = Text(0, i);
    uint64_t frame = 0;
    FrameTimes times;
    for (auto _ : state) {
        ++frame;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kSavesPerFrame; ++i) {
            values[Key(i)] = Text(frame, i);
            RewriteFile(path, values);
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        times.Add(s);
    }
    state.counters["slowest_ms"] = times.slowest * 1e3;
    if (g_storeFrameSeconds > 0)
        state.counters["x_store_frame"] = times.total / double(times.frames) / g_storeFrameSeconds;
}
BENCHMARK(BM_NaiveRewriteFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
