/*
 * Covers the general helpers: arcs, flat distances, random picks, placeholder formatting, noise
 * and component lookup, along with the validation of keyed databases. The Fruit enum serves both
 * the random picks and the database tests, which depend on its declared values. Tests that need
 * frames to pass or objects to exist use the HelperWorld fixture; the rest call the helpers
 * directly.
 */
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/particles/ParticleEffect.h"
#include "foundation/Helper.h"
#include "foundation/SerializedDatabase.h"
#include "tests/common/AllocCounter.h"
#include "tests/common/TestWorld.h"

namespace game {
// The values have gaps and leave out 0, so code that counted upwards from zero instead of using
// the declared list would produce undeclared fruits.
enum class Fruit { Apple = 1, Pear = 5, Plum = 9 };
}
GS_ENUM_TRAITS(game::Fruit, Apple, Pear, Plum);

namespace {

using game::Fruit;
using game::Helper;

TEST(Helper, LerpParabolicArcs) {
    const glm::vec3 from{0, 1, 0}, to{10, 3, -4};
    // The expected height is the straight line, clamped to the end points, plus 4 * height * pt *
    // (1 - pt), where pt is not clamped. At 0.5 that is 2 + 2 = 4, at 1.2 it is 3 - 1.92 = 1.08,
    // and at -0.5 it is 1 - 6 = -5.
    struct Case {
        float pt;
        glm::vec3 expected;
    } cases[] = {
        {0.0f, from},
        {1.0f, to},
        {0.5f, {5, 2 + 2.0f, -2}},                       // midpoint raised by height 2
        {1.2f, {10, 3 + 4 * 2.0f * 1.2f * -0.2f, -4}},   // horizontal clamped, arc term goes negative
        {-0.5f, {0, 1 + 4 * 2.0f * -0.5f * 1.5f, 0}},
    };
    for (const auto& c : cases) {
        const glm::vec3 p = Helper::LerpParabolic(from, to, c.pt, 2.0f);
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.pt;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.pt;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.pt;
    }
}

TEST(Helper, WithinRadiusIsStrictAndIgnoresHeight) {
    // Offsets of 3 and 4 on the ground give a distance of exactly 5, which a radius of 5 must
    // exclude.
    EXPECT_FALSE(Helper::WithinRadius({0, 0, 0}, {3, 0, 4}, 5.0f));
    EXPECT_TRUE(Helper::WithinRadius({0, 0, 0}, {3, 0, 4}, 5.001f));
    EXPECT_TRUE(Helper::WithinRadius({0, 0, 0}, {0, 100, 0}, 0.1f));
    EXPECT_FLOAT_EQ(Helper::SqrDistance({1, 7, 1}, {4, -2, 5}), 25.0f);
}

TEST(Helper, RandomPicksStayInsideTheirCollections) {
    const std::vector<int> empty, items{3, 1, 4};
    EXPECT_EQ(Helper::GetRandomItem(empty), 0);
    EXPECT_EQ(Helper::GetHashedItem(empty, 7), 0);
    for (int i = 0; i < 50; ++i) {
        const int v = Helper::GetRandomItem(items);
        EXPECT_TRUE(v == 3 || v == 1 || v == 4);
        const Fruit f = Helper::GetRandomEnum<Fruit>();
        EXPECT_TRUE(engine::IsDeclared(f));
    }
    EXPECT_EQ(Helper::GetHashedItem(items, 12345), Helper::GetHashedItem(items, 12345));
    EXPECT_TRUE(Helper::Chance(1.01f));
    // Fails only if three rolls at zero chance all succeed, so a single roll landing exactly on
    // the boundary is tolerated.
    EXPECT_FALSE(Helper::Chance(0.0f) && Helper::Chance(0.0f) && Helper::Chance(0.0f));
}

TEST(Helper, FormatReplacesNumberedPlaceholders) {
    EXPECT_EQ(Helper::Format("NodeUpgraded:{0}:{1}", "Wash", 3), "NodeUpgraded:Wash:3");
    EXPECT_EQ(Helper::Format("{1}-{0}-{1}", 'a', 2.5), "2.5-a-2.5");
    // An index without an argument, a name that is not a number and an unclosed brace all stay in
    // the text as they are. The next case does the same for an index too large for a 64-bit
    // integer.
    EXPECT_EQ(Helper::Format("{9} {x} {", 1), "{9} {x} {");
    EXPECT_EQ(Helper::Format("{99999999999999999999999}", 1), "{99999999999999999999999}");
}

// Labels and toasts are rebuilt while playing: formatting strings and numbers into a kept buffer
// allocates nothing.
TEST(Helper, FormatIntoAKeptBufferAllocatesNothing) {
    std::string text;
    // The longest result is 15 + 40 + 1 + 2 = 58 characters, so 64 is enough and the buffer does
    // not have to grow inside the counted block.
    text.reserve(64);
    const std::string title = "a quest title longer than a short string";
    const uint64_t allocations = engine::testing::AllocationsIn([&] {
        for (int i = 0; i < 100; ++i) {
            Helper::FormatInto(text, "{0}/{1}", i, 100);
            Helper::FormatInto(text, "QuestCompleted:{0}:{1}", title, i);
            Helper::FormatInto(text, "{0}:{1}", 1.5f, 'x');
        }
    });
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(text, "1.5:x");
}

class HelperWorld : public engine::testing::TestWorld {};

TEST_F(HelperWorld, PerlinSequencesVarySmoothlyInsideTheUnitRange) {
    auto seq = Helper::GetPerlinSequence(2.0f);
    float prev = seq();
    for (int i = 0; i < 120; ++i) {
        // Time has to advance between samples; the limit of 0.2 below applies to the change over
        // one frame.
        world().Step();
        const float v = seq();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        EXPECT_LT(std::abs(v - prev), 0.2f);
        prev = v;
    }
    engine::Object& o = Make("o");
    auto& first = Helper::GetOrAddComponent<engine::ParticleEffect>(o);
    EXPECT_EQ(&Helper::GetOrAddComponent<engine::ParticleEffect>(o), &first);
}

// The inherited id comes first in aggregate initialisation, hence the nested braces below:
// {{Fruit::Pear}, 1} sets the id and then the price.
struct FruitEntry : game::DatabaseEntry<Fruit> {
    int price = 0;
};
struct FruitDatabase : game::SerializedDatabase<Fruit, FruitEntry> {};

TEST_F(HelperWorld, DatabasesKeepTheFirstOfRepeatedKeysOnValidationAndTheLastAtStart) {
    auto& db = Make("db").AddComponent<FruitDatabase>();
    db.data = {{{Fruit::Pear}, 1}, {{Fruit::Pear}, 2}};
    world().Step(); // start builds the map without validation: the later record wins
    EXPECT_EQ(db.Database.at(Fruit::Pear).price, 2);
    // Validation drops the second Pear, keeping price 1, and appends records for the missing Apple
    // and Plum: 2 - 1 + 2 = 3.
    db.Validate();
    ASSERT_EQ(db.data.size(), 3u);
    EXPECT_EQ(db.data[0].price, 1);
    EXPECT_EQ(db.data[1].id, Fruit::Apple);
    EXPECT_EQ(db.data[2].id, Fruit::Plum);

    std::map<Fruit, int> prices{{Fruit::Plum, 7}};
    // Missing keys are added with the given value, while Plum keeps its 7.
    game::DictionaryKeyValidator::ValidateKeys(prices, -1);
    EXPECT_EQ(prices, (std::map<Fruit, int>{{Fruit::Apple, -1}, {Fruit::Pear, -1}, {Fruit::Plum, 7}}));
}

} // namespace
