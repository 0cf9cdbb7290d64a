/*
 * Checks curve evaluation and the JSON form of curves against values worked out by hand. The first
 * group builds curves in code and samples them between keys, on keys and outside them. The second
 * parses text, compares the keys or samples, and checks that malformed input is refused with a
 * telling message.
 */
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurve.h"

using engine::AnimationCurve;
using engine::Keyframe;
using engine::WrapMode;
using nlohmann::json;

namespace {

struct Sample {
    float time;
    float value;
};

// Takes time and value pairs and allows a difference of 1e-5; the message gives the time, since
// one call covers several samples.
void ExpectSamples(const AnimationCurve& c, std::initializer_list<Sample> samples) {
    for (const Sample& s : samples)
        EXPECT_NEAR(c.Evaluate(s.time), s.value, 1e-5f) << "at " << s.time;
}

// Keyframes are written as time, value, incoming slope, outgoing slope. Smoothstep at 0.25 gives 3
// * 0.0625 - 2 * 0.015625 = 0.15625.
TEST(AnimationCurve, HermiteBetweenKeysScalesTangentsByTheSegmentLength) {
    // Flat tangents: smoothstep.
    ExpectSamples(AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}}), {{0.25f, 0.15625f}, {0.5f, 0.5f}, {1, 1}});
    // Slope 2 leaving a key over a two-second segment: 0.125 * 2 s * 2 + 0.5 = 1 in the middle.
    ExpectSamples(AnimationCurve({{0, 0, 0, 2}, {2, 1, 0, 0}}), {{1, 1.0f}});
    // Matching slopes make a straight line.
    ExpectSamples(AnimationCurve::Linear(1, 10, 3, 20), {{1.5f, 12.5f}, {2, 15}, {2.5f, 17.5f}});
}

TEST(AnimationCurve, PicksTheSegmentAndHitsEveryKey) {
    AnimationCurve c({{2, 5, 0, 0}, {0, 1, 0, 0}, {1, -3, 0, 0}}); // out of order on purpose
    ASSERT_EQ(c.Keys().front().time, 0);
    ExpectSamples(c, {{0, 1}, {1, -3}, {2, 5}, {0.5f, -1}, {1.5f, 1}});
    // Time 2.5 was past the last key until now; it becomes the middle of a flat-ended segment from
    // 5 to 0, hence 2.5.
    c.AddKey({3, 0, 0, 0});
    ExpectSamples(c, {{2.5f, 2.5f}});
}

TEST(AnimationCurve, OutsideTheKeysClampsUnlessToldToWrap) {
    AnimationCurve c = AnimationCurve::Linear(0, 0, 2, 1);
    ExpectSamples(c, {{-5, 0}, {7, 1}});
    c.SetPostWrapMode(WrapMode::Loop);
    c.SetPreWrapMode(WrapMode::PingPong);
    // The keys span 0 to 2. Loop takes 2.5 to 0.5 and so to 0.25; PingPong mirrors -0.5 to 0.5,
    // also 0.25, where Loop would have reached 1.5 and 0.75.
    ExpectSamples(c, {{2.5f, 0.25f}, {5, 0.5f}, {-0.5f, 0.25f}, {-3, 0.5f}, {-1.5f, 0.75f}});
}

TEST(AnimationCurve, DegenerateCurves) {
    ExpectSamples(AnimationCurve(), {{0, 0}, {3, 0}});
    ExpectSamples(AnimationCurve({{1, 4, 0, 0}}), {{-1, 4}, {9, 4}});
    ExpectSamples(AnimationCurve::Constant(2), {{0.3f, 2}, {-4, 2}});
    // An infinite tangent holds the left key until the next one: a step.
    const float inf = std::numeric_limits<float>::infinity();
    ExpectSamples(AnimationCurve({{0, 1, 0, inf}, {1, 3, 0, 0}}), {{0.9f, 1}, {1, 3}});
}

TEST(AnimationCurveJson, ReadsKeysTangentsAndWrapModes) {
    // Keys may come in any order, and a key of two numbers gets flat tangents. Infinite slopes are
    // strings because JSON has no number for them.
    auto c = json::parse(R"({"keys": [[1, 1], [0, 0, 0, 2], [2, 0, "-Infinity", 0]],
                             "postWrapMode": "Loop"})")
                 .get<AnimationCurve>();
    ASSERT_EQ(c.Length(), 3u);
    EXPECT_EQ(c.Keys()[0], (Keyframe{0, 0, 0, 2}));
    EXPECT_EQ(c.Keys()[1], (Keyframe{1, 1, 0, 0}));
    EXPECT_EQ(c.PreWrapMode(), WrapMode::Clamp);
    EXPECT_EQ(c.PostWrapMode(), WrapMode::Loop);
    EXPECT_EQ(json(c).get<AnimationCurve>(), c) << json(c).dump();
}

TEST(AnimationCurveJson, ShortFormsAreALineOverZeroToOneAndAConstant) {
    auto line = json::parse("[0, 1]").get<AnimationCurve>();
    ExpectSamples(line, {{0, 0}, {0.3f, 0.3f}, {0.75f, 0.75f}, {1, 1}, {2, 1}});
    auto constant = json::parse("1.5").get<AnimationCurve>();
    ExpectSamples(constant, {{0, 1.5f}, {0.5f, 1.5f}});
}

TEST(AnimationCurveJson, MalformedValuesSayWhatIsWrong) {
    // Each row pairs well-formed JSON with a fragment its error must contain. In the third row
    // "Infinity" passes as a tangent of key 1 but not as the value of key 2.
    const char* bad[][2] = {
        {R"({"keys": [[0, 0, 1]]})", "key 0"},
        {R"({"keys": [[0, "a"]]})", "key 0"},
        {R"({"keys": [[0, 0], [1, 1, "Infinity", 0], [2, "Infinity"]]})", "key 2"},
        {R"({"keys": [], "postWrap": "Loop"})", "postWrap"},
        {R"({"keys": [], "preWrapMode": "Bounce"})", "preWrapMode"},
        {R"({"preWrapMode": "Loop"})", "keys"},
        {R"([0, 1, 2])", "[start, end]"},
        {R"("linear")", "expected"},
    };
    for (const auto& [text, mention] : bad) {
        try {
            json::parse(text).get<AnimationCurve>();
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(mention), std::string::npos) << e.what();
        }
    }
}

} // namespace
