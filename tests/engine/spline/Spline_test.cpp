/*
 * Checks the curve on its own through Spline, then placed in a World through SplinePath. Most
 * tests build a curve whose length, points and directions can be worked out by hand, sample it at
 * a fraction t of its length and compare within a tolerance. Others feed it coinciding knots,
 * positions outside 0 to 1 and malformed JSON, where the result must stay finite, be held to an
 * end, or be an exception that says which field is wrong.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplinePath.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;

// Compares axis by axis, so a failure tells which one is off. The tolerance is absolute; the
// circle test therefore scales its own by the radius.
void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Spline, StraightLineIsWalkedAtEvenPace) {
    // Unevenly spaced knots on a line: the curve stays on it and t is the fraction of its length.
    const std::vector<glm::vec3> knots{{0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {10, 0, 0}};
    // The spacing of 1, 3 and 6 tells length from knot index: at t = 0.5 an even walk is at x = 5,
    // while halfway through the knot indices would be near x = 2.5.
    const Spline line(knots);
    EXPECT_NEAR(line.Length(), 10.0f, 1e-3f);
    for (float t : {0.0f, 0.05f, 0.1f, 0.37f, 0.5f, 0.8f, 1.0f}) {
        SCOPED_TRACE(t);
        glm::vec3 p, d, up;
        line.Evaluate(t, &p, &d, &up);
        ExpectVec(p, {10 * t, 0, 0}, 2e-3f);
        ExpectVec(d, {1, 0, 0}, 1e-4f);
        ExpectVec(up, {0, 1, 0}, 1e-4f);
    }
}

TEST(Spline, QuarterCircleThroughFiveKnots) {
    const float r = 10;
    std::vector<glm::vec3> knots;
    // Knots at 0, 22.5, 45, 67.5 and 90 degrees. The samples below include t = 0.1, 0.4 and 0.9,
    // which fall between knots, so the curve itself has to follow the circle.
    for (int i = 0; i <= 4; ++i) {
        const float a = float(i) / 4 * kPi / 2;
        knots.emplace_back(r * std::cos(a), 0, r * std::sin(a));
    }
    const Spline arc(knots);
    EXPECT_NEAR(arc.Length(), r * kPi / 2, 0.001f * r);
    for (float t : {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.75f, 0.9f, 1.0f}) {
        SCOPED_TRACE(t);
        glm::vec3 p, d;
        arc.Evaluate(t, &p, &d, nullptr);
        const float a = t * kPi / 2;
        ExpectVec(p, {r * std::cos(a), 0, r * std::sin(a)}, 0.002f * r);
        EXPECT_NEAR(glm::length(p), r, 0.002f * r);
        // Along the circle: perpendicular to the radius, going round.
        EXPECT_NEAR(glm::dot(d, glm::normalize(p)), 0.0f, 0.02f);
        // Being perpendicular to the radius would also hold for a tangent pointing backwards. This
        // compares with the direction of growing angle, and 0.999 allows about 2.5 degrees of
        // error.
        EXPECT_GT(glm::dot(d, glm::vec3(-std::sin(a), 0, std::cos(a))), 0.999f);
    }
}

TEST(Spline, PositionsOutsideTheRangeAreTakenAtTheEnds) {
    const Spline s(std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 5}, {3, 0, 9}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ExpectVec(s.EvaluatePosition(-0.5f), {0, 0, 0}, 1e-5f);
    ExpectVec(s.EvaluatePosition(1.02f), {3, 0, 9}, 1e-5f);
    // Comparisons with NaN are false, so it can slip through a plain range check; it has to land
    // on the start of the curve.
    ExpectVec(s.EvaluatePosition(nan), {0, 0, 0}, 1e-5f);
}

TEST(Spline, CoincidingKnotsStayFinite) {
    // A stowed rope: every knot at the root; then one with a few doubled knots.
    const std::vector<glm::vec3> stowed(17, glm::vec3(1, 2, 3));
    const std::vector<glm::vec3> doubled{{0, 0, 0}, {0, 0, 0}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 4}};
    // With all 17 knots in one place there is no direction to normalise, and dividing by a zero
    // length would give NaN. The tangent must still come out with length 1.
    for (const auto& knots : {stowed, doubled}) {
        const Spline s(knots);
        for (int i = 0; i < 128; ++i) {
            glm::vec3 p, d, up;
            s.Evaluate(float(i) / 127, &p, &d, &up);
            ASSERT_TRUE(std::isfinite(p.x + p.y + p.z + d.x + d.y + d.z + up.x + up.y + up.z)) << i;
            ASSERT_NEAR(glm::length(d), 1.0f, 1e-4f);
        }
    }
    EXPECT_EQ(Spline(stowed).Length(), 0.0f);
    // The repeated knots add no length: the total is 4, so t = 0.5 falls exactly on the tripled
    // knot at z = 2, and t = 0.25 lies at z = 1, inside the first real stretch.
    const Spline s(doubled);
    EXPECT_NEAR(s.Length(), 4.0f, 1e-3f);
    ExpectVec(s.EvaluatePosition(0.5f), {0, 0, 2}, 1e-3f);
    ExpectVec(s.EvaluateTangent(0.25f), {0, 0, 1}, 1e-4f);
}

// Sampling the whole curve at once gives exactly the points taken one by one, whatever the knots.
TEST(Spline, EvaluatePositionsMatchesEvaluatingEachPoint) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> knots;
    };
    const Case cases[] = {
        {"none", {}},
        {"one", {{1, 2, 3}}},
        {"all at one point", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"coinciding in the middle", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
        {"a hanging rope",
         {{4, 1, 1}, {3.2f, 0.4f, 0.8f}, {2.1f, 0.1f, 0.5f}, {1.0f, 0.9f, 0.2f}, {0, 3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Spline spline(c.knots);
        for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(128)}) {
            // The filler of -99 is far from all the curves, so a point left unwritten shows up as
            // a mismatch.
            std::vector<glm::vec3> all(n, glm::vec3(-99));
            spline.EvaluatePositions(all);
            // The samples include both ends: 7 points are 1/6 apart. A single point is taken at t
            // = 0, which also avoids dividing by zero. The comparison is exact, so the bulk path
            // has to arrive at the same floats, not just close ones.
            for (size_t i = 0; i < n; ++i)
                EXPECT_EQ(all[i], spline.EvaluatePosition(n > 1 ? float(i) / float(n - 1) : 0.0f))
                    << "point " << i << " of " << n;
        }
    }
}

TEST(Spline, UpVectorBlendsBetweenKnotsAndStaysSquareToTheCurve) {
    const float h = std::sqrt(0.5f);
    // The middle up vector has length 2 on purpose. Halfway to it, at t = 0.25, the blend must be
    // (0.707, 0.707, 0); if the length counted, it would lean towards x, to about (0.894, 0.447,
    // 0).
    const SplineKnot straight[] = {{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 10}, {2, 0, 0}}, {{0, 0, 20}, {0, 1, 0}}};
    const Spline road(std::vector<SplineKnot>(std::begin(straight), std::end(straight)));
    ExpectVec(road.EvaluateUpVector(0), {0, 1, 0}, 1e-4f);
    ExpectVec(road.EvaluateUpVector(0.25f), {h, h, 0}, 1e-3f);
    ExpectVec(road.EvaluateUpVector(0.5f), {1, 0, 0}, 1e-4f);
    ExpectVec(road.EvaluateUpVector(0.75f), {h, h, 0}, 1e-3f);

    // Here the curve bends sideways and upwards and the last up vector is not of unit length, so
    // blending alone is not enough: each sample must also be made perpendicular to the tangent and
    // normalised.
    const SplineKnot curved[] = {{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 10}, {1, 0, 0}}, {{5, 3, 15}, {1, 1, 0}}};
    const Spline s(std::vector<SplineKnot>(std::begin(curved), std::end(curved)));
    for (int i = 0; i <= 20; ++i) {
        glm::vec3 d, up;
        s.Evaluate(float(i) / 20, nullptr, &d, &up);
        EXPECT_NEAR(glm::length(up), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::dot(up, d), 0.0f, 1e-4f);
    }
}

TEST(Spline, JsonRoundTrip) {
    // The three knots cover the accepted forms: an object with "up", a bare position array, and an
    // object without "up", which gets +y.
    const auto json = nlohmann::json::parse(R"({
        "knots": [
            {"position": [0, 0, 0], "up": [0, 0, 1]},
            [5, 1, 0],
            {"position": [10, 0, 5]}
        ]
    })");
    const Spline s = Spline::FromJson(json);
    ASSERT_EQ(s.KnotCount(), 3u);
    EXPECT_EQ(s.Knots()[0].up, glm::vec3(0, 0, 1));
    EXPECT_EQ(s.Knots()[1].position, glm::vec3(5, 1, 0));
    EXPECT_EQ(s.Knots()[2].up, glm::vec3(0, 1, 0));
    // Length and position are compared exactly, so writing to JSON and reading back may not round
    // the knots.
    const Spline again = Spline::FromJson(s.ToJson());
    EXPECT_EQ(again.Length(), s.Length());
    EXPECT_EQ(again.EvaluatePosition(0.3f), s.EvaluatePosition(0.3f));
}

TEST(Spline, MalformedJsonNamesTheField) {
    // Each pair is a JSON text and a piece of the message it must cause. An index such as knots[1]
    // counts from 0 and points at the faulty knot.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "knots"},
        {R"({"points": []})", "knots"},
        {R"({"knots": [[0, 0, 0]]})", "at least two"},
        {R"({"knots": [[0, 0, 0], [1, 2]]})", "knots[1]"},
        {R"({"knots": [[0, 0, 0], "here"]})", "knots[1]"},
        {R"({"knots": [[0, 0, 0], {"up": [0, 1, 0]}]})", "knots[1]: missing \"position\""},
        {R"({"knots": [[0, 0, 0], {"position": [1, "a", 0]}]})", "knots[1].position"},
        {R"({"knots": [{"position": [0, 0, 0], "up": [0, 0, 0]}, [1, 0, 0]]})", "knots[0].up"},
    };
    for (const auto& [text, expected] : cases) {
        try {
            Spline::FromJson(nlohmann::json::parse(text));
            // Reached only when FromJson did not throw. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

TEST(SplinePath, AnswersInWorldSpaceAndFollowsItsTransform) {
    World world(std::make_unique<VirtualClock>());
    Object& o = world.CreateObject("Road");
    auto& path = o.AddComponent<SplinePath>(Spline(std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 10}}));
    o.GetTransform().SetPosition({5, 0, 0});
    o.GetTransform().SetEulerAngles({0, 90, 0}); // local +z is world +x
    EXPECT_NEAR(path.Length(), 10.0f, 1e-4f);
    // A quarter of 10 is 2.5 along local z, which the turn lays on world x; with the object at x =
    // 5 that gives 7.5.
    ExpectVec(path.EvaluatePosition(0.25f), {7.5f, 0, 0}, 1e-4f);
    ExpectVec(path.EvaluateTangent(0.25f), {1, 0, 0}, 1e-4f);
    ExpectVec(path.EvaluateUpVector(0.25f), {0, 1, 0}, 1e-4f);
    // Scale counts in the length as well: 10 becomes 20, so the end moves to 5 + 20 = 25.
    o.GetTransform().SetLocalScale(glm::vec3(2));
    EXPECT_NEAR(path.Length(), 20.0f, 1e-4f);
    ExpectVec(path.EvaluatePosition(1), {25, 0, 0}, 1e-4f);
    // An inactive object still answers from its current transform: moved to the origin, the path
    // ends at 20 and no longer at 25. The local spline keeps its end at z = 10 through all of
    // this.
    o.SetActive(false);
    o.GetTransform().SetPosition({0, 0, 0});
    ExpectVec(path.EvaluatePosition(1), {20, 0, 0}, 1e-4f);
    ExpectVec(path.LocalSpline().EvaluatePosition(1), {0, 0, 10}, 1e-6f);
}

} // namespace
