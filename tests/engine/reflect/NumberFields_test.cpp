// Numbers in data files: every numeric field refuses what its type cannot hold and what its
// meaning rules out, naming the file, the object path and the field.
#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Gradient.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Layers.h"
#include "tests/common/TestWorld.h"

namespace fixture {

// Loads one component from scene text written in the test and checks which numbers its fields
// accept. Gauge and Cost describe their fields to the type registry, some with a range. Load puts
// a fragment of JSON into a small scene and returns the Gauge read from it, or lets the loader's
// error through. The parameterised cases expect that error and look for its parts, while the edge
// test expects the last values that still fit. The final two tests load nothing and read the
// ranges straight from the registry.
enum class Tint : int8_t { Red = 1, Blue = 2 };

// The record inside Gauge's costs list. Only amount has a range, so a negative weight loads while
// a negative amount is refused.
struct Cost {
    int amount = 0;
    float weight = 0;
    static void Describe(engine::TypeBuilder<Cost>& t) {
        t.Field("amount", &Cost::amount).AtLeast(0).Field("weight", &Cost::weight);
    }
};

struct Gauge : engine::Component {
    int count = 0;
    int32_t signedCount = 0;
    uint8_t small = 0;
    uint32_t unsignedCount = 0;
    int64_t big = 0;
    float speed = 0;
    double precise = 0;
    float fraction = 0;
    int capacity = 0;
    Tint tint = Tint::Red;
    engine::LayerMask mask;
    glm::vec3 offset{0};
    std::vector<float> durations;
    std::vector<Cost> costs;
    engine::AnimationCurve curve;
    engine::Gradient gradient;

    // AtLeast and Between apply to the field named just before them, so moving a Field line can
    // hand its range to a neighbour. On durations the range holds for each element: [1, -2] is
    // refused at index 1.
    static void Describe(engine::TypeBuilder<Gauge>& t) {
        t.Field("count", &Gauge::count)
            .Field("signedCount", &Gauge::signedCount)
            .Field("small", &Gauge::small)
            .Field("unsignedCount", &Gauge::unsignedCount)
            .Field("big", &Gauge::big)
            .Field("speed", &Gauge::speed)
            .Field("precise", &Gauge::precise)
            .Field("fraction", &Gauge::fraction)
            .Between(0, 1)
            .Field("capacity", &Gauge::capacity)
            .AtLeast(0)
            .Field("tint", &Gauge::tint)
            .Field("mask", &Gauge::mask)
            .Field("offset", &Gauge::offset)
            .Field("durations", &Gauge::durations)
            .AtLeast(0)
            .Field("costs", &Gauge::costs)
            .Field("curve", &Gauge::curve)
            .Field("gradient", &Gauge::gradient);
    }
};

} // namespace fixture

// Data files may give a Tint by number: 2 loads as Blue, while 200 is refused because int8_t ends
// at 127.
GS_ENUM_TRAITS(fixture::Tint, Red, Blue);
GS_REGISTER_TYPE(fixture::Gauge)

namespace {

using engine::AssetDatabase;
using fixture::Gauge;

class NumberFields : public engine::testing::TestWorld {
protected:
    // Loads {"objects": [{"name": "Garage", "children": [{"name": "Lift", components: [{Gauge:
    // {fields}}]}]}]}.
    Gauge& Load(const std::string& fields) {
        // The fragment lands inside Gauge's braces, so it must be comma-separated members without
        // braces of its own.
        const std::string text =
            R"({"objects": [{"name": "Garage", "children": [{"name": "Lift", "components": [{"Gauge": {)" +
            fields + "}}]}]}]}";
        engine::Scene& scene = world().CreateScene("Test", "Scenes/Test", 3);
        AssetDatabase::Get().LoadSceneText("Scenes/Test.json", text, scene);
        // Lift is a child rather than a root, so an error has to give the whole path, Garage/Lift,
        // and not just the object's own name.
        engine::Transform* lift = scene.RootObjects().at(0)->GetTransform().Find("Lift");
        return *lift->GetObject().GetComponent<Gauge>();
    }
};

// One refused input. The field and problem texts are matched as pieces of the message, so a case
// may quote only the part it cares about.
struct Refused {
    const char* fields;
    const char* field; // as the message names it
    const char* problem;
};

class RefusedNumbers : public NumberFields, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedNumbers, AreRefusedWithFileObjectPathAndField) {
    const Refused& c = GetParam();
    // Loading without an error is itself a failure. An exception of another type is not caught
    // here and fails the test through the framework.
    try {
        Load(c.fields);
        ADD_FAILURE() << "loaded: " << c.fields;
    } catch (const engine::LoadError& e) {
        const std::string msg = e.what();
        // Each part is searched for separately, so the wording between the parts and their order
        // stay free to change.
        for (const std::string& part :
             {std::string("Scenes/Test.json"), std::string("object 'Garage/Lift'"),
              std::string("component 'Gauge'"), std::string(c.field), std::string(c.problem)})
            EXPECT_NE(msg.find(part), std::string::npos) << msg << "\n  should mention: " << part;
    }
}

// Most cases sit just past a limit: 2147483648 is one above the largest int, 256 one above the
// largest uint8_t, and 9.3e18 a little above the int64_t maximum of about 9.22e18. For floats,
// -3.5e38 passes the limit of about 3.4028e38.
INSTANTIATE_TEST_SUITE_P(
    OutOfTheTypesRange, RefusedNumbers,
    ::testing::Values(
        // Whole numbers that do not fit, as integers and as floats (no wrap, no undefined cast).
        Refused{R"("count": 2147483648)", "field 'count'", "2147483648 is out of range"},
        Refused{R"("count": -2147483649)", "field 'count'", "out of range"},
        Refused{R"("signedCount": 3e9)", "field 'signedCount'", "out of range"},
        Refused{R"("count": 1e20)", "field 'count'", "out of range"},
        Refused{R"("count": -1e300)", "field 'count'", "out of range"},
        Refused{R"("big": 9.3e18)", "field 'big'", "out of range"},
        Refused{R"("big": 18446744073709551615)", "field 'big'", "out of range"},
        Refused{R"("small": 256)", "field 'small'", "from 0 to 255"},
        Refused{R"("unsignedCount": -1)", "field 'unsignedCount'", "out of range"},
        Refused{R"("count": 2.5)", "field 'count'", "expected a whole number"},
        Refused{R"("tint": 200)", "field 'tint'", "out of range"},
        Refused{R"("mask": -1)", "field 'mask'", "out of range"},
        Refused{R"("mask": 4294967296)", "field 'mask'", "out of range"},
        // Reals a float cannot hold become infinity: refused.
        Refused{R"("speed": 1e300)", "field 'speed'", "out of range"},
        Refused{R"("speed": -3.5e38)", "field 'speed'", "out of range"},
        Refused{R"("offset": [0, 1e39, 0])", "field 'offset'", "out of range"},
        Refused{R"("curve": {"keys": [[0, 1e300]]})", "field 'curve'", "out of the range of a float"},
        Refused{R"("curve": [0, 1e300])", "field 'curve'", "out of the range of a float"},
        Refused{R"("gradient": {"colorKeys": [[0, 1e300, 0, 0]]})", "field 'gradient'",
                "out of the range of a float"}));

// These values all fit their types, so only the described range can refuse them. -0.5e1 equals -5,
// a whole number written as a real, and so fails on the range and not for having a fraction.
INSTANTIATE_TEST_SUITE_P(
    OutOfTheFieldsMeaning, RefusedNumbers,
    ::testing::Values(Refused{R"("capacity": -1)", "field 'capacity'", "the field takes at least 0"},
                      Refused{R"("capacity": -0.5e1)", "field 'capacity'", "at least 0"},
                      Refused{R"("fraction": 1.5)", "field 'fraction'", "from 0 to 1"},
                      Refused{R"("fraction": -0.01)", "field 'fraction'", "from 0 to 1"},
                      Refused{R"("durations": [1, -2])", "field 'durations': [1]", "-2 is out of range"},
                      // A record's own fields carry their own ranges.
                      Refused{R"("costs": [{"amount": 5}, {"amount": -1000}])",
                              "field 'costs': [1]: field 'amount'",
                              "-1000 is out of range: the field takes at least 0"}));

// The accepted side of the same limits. -2147483648.0 loads into an int because its value is
// whole, and 1e300 fits the double although the float field refuses it.
TEST_F(NumberFields, ValuesAtTheEdgesOfTheirRangesLoad) {
    Gauge& g =
        Load(R"("count": 2147483647, "signedCount": -2147483648.0, "small": 255, "unsignedCount": 4294967295,
                       "big": -9223372036854775808, "speed": -3.4e38, "precise": 1e300, "fraction": 1, "capacity": 0,
                       "tint": 2, "mask": 4294967295, "durations": [0, 1e30], "costs": [{"amount": 0, "weight": -2}])");
    EXPECT_EQ(g.count, INT_MAX);
    EXPECT_EQ(g.signedCount, INT_MIN);
    EXPECT_EQ(g.small, 255);
    EXPECT_EQ(g.unsignedCount, UINT32_MAX);
    EXPECT_EQ(g.big, INT64_MIN);
    EXPECT_FLOAT_EQ(g.speed, -3.4e38f);
    EXPECT_DOUBLE_EQ(g.precise, 1e300);
    EXPECT_EQ(g.fraction, 1.0f);
    EXPECT_EQ(g.tint, fixture::Tint::Blue);
    EXPECT_EQ(g.mask.value, UINT32_MAX);
    // Stops the test here if the list has the wrong size, since the next line indexes into it.
    ASSERT_EQ(g.costs.size(), 1u);
    EXPECT_EQ(g.costs[0].weight, -2.0f) << "a field without a range takes any number of its type";
}

TEST(NumberFieldRanges, AreDescribedBesideTheFieldAndReadable) {
    const engine::TypeInfo& info = engine::TypeRegistry::Get<Gauge>();
    // A field described without a range has an empty one, so this is asserted before the range is
    // read.
    ASSERT_TRUE(info.FindField("capacity")->range);
    EXPECT_EQ(info.FindField("capacity")->range->Text(), "at least 0");
    EXPECT_EQ(info.FindField("fraction")->range->Text(), "from 0 to 1");
    EXPECT_FALSE(info.FindField("speed")->range);
}

// Fields whose names say they hold a cost, amount, duration, capacity or count are never negative:
// each game and engine type states so beside the field.
TEST(NumberFieldRanges, EveryCostAmountDurationCapacityAndCountIsAtLeastZero) {
    // Matched anywhere in the lower-cased field name, so signedCount would match through "count",
    // and so would a name like discount.
    const char* meanings[] = {"cost",  "amount",  "duration", "capacity",
                              "count", "timeout", "delay",    "cooldown"};
    std::vector<std::string> missing;
    for (const engine::TypeInfo* info : engine::TypeRegistry::All()) {
        // The game's and the engine's own types, not test fixtures.
        const std::string mangled = info->Type().name();
        // In GCC and Clang's mangling, a type in a namespace starts with N and the length-prefixed
        // namespace name: engine gives N6engine, fixture gives N7fixture. Calling rfind with
        // position 0 tests only the start of the string.
        if (mangled.rfind("N4game", 0) != 0 && mangled.rfind("N6engine", 0) != 0) continue;
        for (const engine::FieldInfo& f : info->Fields()) {
            if (f.kind != "int" && f.kind != "float" && f.kind != "list" && f.kind != "map") continue;
            std::string lower;
            // tolower is undefined for negative values other than EOF, which a plain char can
            // hold, hence the cast.
            for (char ch : f.name)
                lower += char(std::tolower(static_cast<unsigned char>(ch)));
            bool named = false;
            for (const char* m : meanings)
                named = named || lower.find(m) != std::string::npos;
            if (!named || f.kind == "list" || f.kind == "map") continue;
            // A missing range counts the same as one that starts below zero. Offenders are
            // collected as Type.field, so a single run lists them all.
            if (!f.range || f.range->min < 0) missing.push_back(info->Name() + "." + f.name);
        }
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

} // namespace
