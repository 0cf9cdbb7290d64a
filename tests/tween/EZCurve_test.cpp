/*
 * Checks the easing curves against a table of known values and checks that EZData gives the same
 * results through its own methods. Each row names a curve function, the matching EZData method and
 * the values at five evenly spaced times. Separate checks cover the clamping of Lerp and, at build
 * time, the types of two constants.
 */
#include <array>
#include <type_traits>

#include <gtest/gtest.h>

#include "tween/EZ.h"

using game::EZCurve;
using game::EZData;

namespace {

// decltype yields the declared type, so a change to double, or dropping the const, stops the
// build.
static_assert(std::is_same_v<decltype(EZCurve::B1), const float>);
static_assert(std::is_same_v<decltype(EZCurve::B2), const float>);

struct CurveCase {
    const char* name;
    float (*curve)(float);
    float (EZData::*property)() const;
    // At t = 0, 0.25, 0.5, 0.75, 1.
    std::array<float, 5> values;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const CurveCase& c, std::ostream* os) {
    *os << c.name;
}

class Curves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curves, GiveTheirValuesAndEZDataMatches) {
    const CurveCase& c = GetParam();
    for (int i = 0; i < 5; ++i) {
        // Quarters are exact in binary, so t itself adds no rounding error.
        const float t = 0.25f * float(i);
        EXPECT_NEAR(c.curve(t), c.values[size_t(i)], 1e-6f) << "t = " << t;
        EZData d;
        d.Linear = t;
        // Exact equality, unlike the tolerance above: both paths must compute the same float. The
        // brackets around d.*c.property are needed because a call binds tighter than .* does.
        EXPECT_EQ((d.*c.property)(), c.curve(t)) << "EZData property at t = " << t;
    }
}

// The InOut rows fit a blend of In and Out weighted by t: QuadInOut at 0.25 is 0.75 * 0.0625 +
// 0.25 * 0.4375 = 0.15625. The OutIn rows swap the weights. Back curves leave the range 0 to 1,
// and Bounce returns to 0 at the end.
const CurveCase kCurves[] = {
    {"QuadIn", EZCurve::QuadIn, &EZData::QuadIn, {0, 0.0625f, 0.25f, 0.5625f, 1}},
    {"QuadOut", EZCurve::QuadOut, &EZData::QuadOut, {0, 0.4375f, 0.75f, 0.9375f, 1}},
    {"QuadInOut", EZCurve::QuadInOut, &EZData::QuadInOut, {0, 0.15625f, 0.5f, 0.84375f, 1}},
    {"QuadOutIn", EZCurve::QuadOutIn, &EZData::QuadOutIn, {0, 0.34375f, 0.5f, 0.65625f, 1}},
    {"QuintIn", EZCurve::QuintIn, &EZData::QuintIn, {0, 0.0009765625f, 0.03125f, 0.2373046875f, 1}},
    {"QuintOut", EZCurve::QuintOut, &EZData::QuintOut, {0, 0.7626953125f, 0.96875f, 0.9990234375f, 1}},
    {"QuintInOut", EZCurve::QuintInOut, &EZData::QuintInOut, {0, 0.19140625f, 0.5f, 0.80859375f, 1}},
    {"QuintOutIn", EZCurve::QuintOutIn, &EZData::QuintOutIn, {0, 0.572265625f, 0.5f, 0.427734375f, 1}},
    {"BackIn", EZCurve::BackIn, &EZData::BackIn, {0, -0.0641365625f, -0.0876975f, 0.1825903125f, 1}},
    {"BackOut", EZCurve::BackOut, &EZData::BackOut, {0, 0.8174096875f, 1.0876975f, 1.0641365625f, 1}},
    {"BackInOut", EZCurve::BackInOut, &EZData::BackInOut, {0, 0.15625f, 0.5f, 0.84375f, 1}},
    {"BackOutIn", EZCurve::BackOutIn, &EZData::BackOutIn, {0, 0.5970231250f, 0.5f, 0.4029768750f, 1}},
    {"Bounce", EZCurve::Bounce, &EZData::Bounce, {0, 0.1875f, 0.25f, 0.1875f, 0}},
};

INSTANTIATE_TEST_SUITE_P(EZCurve, Curves, ::testing::ValuesIn(kCurves),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the clamp, factor -1 would give 0 and factor 3 would give 8.
TEST(EZCurveLerp, ClampsItsFactor) {
    EXPECT_EQ(EZCurve::Lerp(2, 4, -1), 2);
    EXPECT_EQ(EZCurve::Lerp(2, 4, 0.5f), 3);
    EXPECT_EQ(EZCurve::Lerp(2, 4, 3), 4);
}

} // namespace
