// The game draws the same frame on OpenGL 3.3 core and on OpenGL ES 3.0 (as a phone does): the
// program takes a screenshot of one frame on each, and the two pictures are compared pixel by
// pixel. The figures are printed and kept as test properties.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/render/PixelImage.h"
#include "tests/e2e/RunGame.h"

namespace {

namespace fs = std::filesystem;

struct Difference {
    double meanAbs = 0.0; // per channel, over every pixel, 0..255
    double differ = 0.0;  // share of pixels not exactly alike
    double over8 = 0.0;   // share of pixels with a channel off by more than 8
    double over32 = 0.0;  // ... by more than 32
    int largest = 0;      // the largest difference of any channel
};

Difference Compare(const engine::PixelImage& a, const engine::PixelImage& b) {
    Difference d;
    size_t differ = 0, over8 = 0, over32 = 0;
    double sum = 0.0;
    const size_t pixels = size_t(a.width) * size_t(a.height);
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int diff = std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        differ += worst > 0;
        over8 += worst > 8;
        over32 += worst > 32;
        d.largest = std::max(d.largest, worst);
    }
    d.meanAbs = sum / double(pixels * 3);
    d.differ = double(differ) / double(pixels);
    d.over8 = double(over8) / double(pixels);
    d.over32 = double(over32) / double(pixels);
    return d;
}

TEST(GlProfiles, TheSameFrameOnDesktopGlAndOnGlesLooksTheSame) {
    const char* out = std::getenv("GS_TEST_BINARY_DIR");
    const fs::path dir = fs::path(out ? out : fs::temp_directory_path().string()) /
                         ("gl_profiles_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Under the sanitizers the windowed program's exit reports the GL driver's own allocations.
    const std::string sanitizer = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (sanitizer + (sanitizer.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    struct Restore {
        std::string value;
        ~Restore() { setenv("ASAN_OPTIONS", value.c_str(), 1); }
    } restore{sanitizer};

    // Frame 400: the level is loaded, the player stands in it and the HUD is up.
    auto shoot = [&](const std::string& name, const std::string& flags, engine::PixelImage& image) {
        const std::string png = (dir / (name + ".png")).string();
        int status = 0;
        const std::string printed = e2e::RunGame("--seed 7 --screenshot " + png + " --at-frame 400 --prefs " +
                                                     (dir / (name + ".db")).string() + flags,
                                                 &status);
        return status == 0 && engine::ReadPng(png, image) ? std::string() : printed;
    };
    engine::PixelImage desktop, es;
    if (const std::string failed = shoot("desktop", "", desktop); !failed.empty())
        GTEST_SKIP() << "no window to draw in here: " << failed;
    ASSERT_EQ(shoot("gles", " --gles", es), "") << "the OpenGL ES run";
    ASSERT_EQ(desktop.width, es.width);
    ASSERT_EQ(desktop.height, es.height);
    ASSERT_GT(desktop.width, 0);

    const Difference d = Compare(desktop, es);
    std::printf(
        "desktop GL vs GLES, %dx%d: mean difference %.4f of 255 per channel; %.3f%% of pixels differ, "
        "%.3f%% by more than 8, %.3f%% by more than 32; largest difference %d\n",
        desktop.width, desktop.height, d.meanAbs, d.differ * 100.0, d.over8 * 100.0, d.over32 * 100.0,
        d.largest);
    ::testing::Test::RecordProperty("mean_abs_difference", std::to_string(d.meanAbs));
    ::testing::Test::RecordProperty("share_differing", std::to_string(d.differ));
    ::testing::Test::RecordProperty("share_over_8", std::to_string(d.over8));
    ::testing::Test::RecordProperty("largest_difference", d.largest);
    ::testing::Test::RecordProperty("share_over_32", std::to_string(d.over32));
    // The frame itself is the same (same seed, fixed step); what may differ is how the two paths
    // round: a level here and there (Mesa 22.3 llvmpipe: 0.001 mean, largest 1). A shader that
    // computed otherwise on ES (precision, a built-in) would move whole areas.
    EXPECT_LT(d.meanAbs, 0.05);
    EXPECT_LT(d.over8, 0.0005);
    EXPECT_EQ(d.over32, 0.0);
    fs::remove(dir / "desktop.db");
    fs::remove(dir / "gles.db");
}

} // namespace
