/*
 * Checks that a gradient blends its colour keys and alpha keys as two independent lists, and that
 * its JSON form reads back equal and refuses malformed input.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/Gradient.h"

using engine::Gradient;
using nlohmann::json;

namespace {

void ExpectColor(const glm::vec4& got, const glm::vec4& want) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << "component " << i;
}

TEST(Gradient, BlendsColourAndAlphaKeysSeparately) {
    // In code a key is its value, then its time. Alpha runs from 0 at 0.2 to 1 at 0.6, so at 0.25
    // it is 0.05 / 0.4 = 0.125.
    Gradient g({{{1, 0, 0}, 0.0f}, {{0, 0, 1}, 1.0f}, {{0, 1, 0}, 0.5f}}, {{0.0f, 0.2f}, {1.0f, 0.6f}});
    ExpectColor(g.Evaluate(0.25f), {0.5f, 0.5f, 0, 0.125f});
    ExpectColor(g.Evaluate(0.5f), {0, 1, 0, 0.75f});
    // 0.8 lies 0.6 of the way from green at 0.5 to blue at 1.
    ExpectColor(g.Evaluate(0.8f), {0, 0.4f, 0.6f, 1});
    // Each list is held outside its own keys.
    ExpectColor(g.Evaluate(0.1f), {0.8f, 0.2f, 0, 0});
    ExpectColor(g.Evaluate(-1.0f), {1, 0, 0, 0});
    ExpectColor(g.Evaluate(2.0f), {0, 0, 1, 1});
}

TEST(Gradient, DefaultsToOpaqueWhite) {
    ExpectColor(Gradient().Evaluate(0.3f), {1, 1, 1, 1});
    ExpectColor(Gradient({}, {}).Evaluate(0.3f), {1, 1, 1, 1});
}

TEST(GradientJson, ReadsKeysInAnyOrderAndRoundTrips) {
    // In JSON the time comes first: blue at 1 and yellow at 0, which average to grey at 0.5.
    auto g = json::parse(R"({"colorKeys": [[1, 0, 0, 1], [0, 1, 1, 0]], "alphaKeys": [[0.5, 0.5]]})")
                 .get<Gradient>();
    ExpectColor(g.Evaluate(0.5f), {0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(json(g).get<Gradient>(), g);
}

TEST(GradientJson, MalformedValuesSayWhatIsWrong) {
    const char* bad[][2] = {
        {R"({"colorKeys": [[0, 1, 1]]})", "colorKeys entry 0"},
        {R"({"alphaKeys": [[0, 1], [1, "x"]]})", "alphaKeys entry 1"},
        {R"({"colourKeys": []})", "colourKeys"},
        {R"([1, 2])", "expected"},
    };
    for (const auto& [text, mention] : bad) {
        try {
            json::parse(text).get<Gradient>();
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(mention), std::string::npos) << e.what();
        }
    }
}

} // namespace
