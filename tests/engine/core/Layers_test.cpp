/*
 * Checks the fixed layer names in both directions and the masks built from them, including unknown
 * names and indices outside the table.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "tests/common/LogCapture.h"

using namespace engine;

namespace {

TEST(Layers, NamesAndIndicesRoundTrip) {
    const std::pair<const char*, int> fixed[] = {
        {"Default", 0},         {"Ignore Raycast", 2},          {"UI", 5}, {"Player", Layers::Player},
        {"Cars", Layers::Cars}, {"TowTruck", Layers::TowTruck},
    };
    for (const auto& [name, index] : fixed) {
        EXPECT_EQ(Layers::NameToLayer(name), index) << name;
        EXPECT_EQ(Layers::LayerToName(index), name);
    }
    // Covers the layers not listed above. Unnamed ones are skipped, since they all share the empty
    // name, which looks up as -1.
    for (int i = 0; i < Layers::Count; ++i) {
        if (!Layers::LayerToName(i).empty()) {
            EXPECT_EQ(Layers::NameToLayer(Layers::LayerToName(i)), i);
        }
    }
    EXPECT_EQ(Layers::NameToLayer("cars"), -1); // exact names only
    EXPECT_EQ(Layers::NameToLayer(""), -1);
    // Index 3 has no name, while -1 and 32 lie outside the table; all three give an empty string.
    EXPECT_EQ(Layers::LayerToName(3), "");
    EXPECT_EQ(Layers::LayerToName(-1), "");
    EXPECT_EQ(Layers::LayerToName(32), "");
}

TEST(Layers, MasksFromNames) {
    EXPECT_EQ(LayerMask::GetMask("Cars", "TowTruck").value, (1u << Layers::Cars) | (1u << Layers::TowTruck));
    EXPECT_EQ(LayerMask::GetMask("Player"), LayerMask::FromLayer(Layers::Player));
    const LayerMask def = LayerMask::DefaultRaycastLayers();
    EXPECT_FALSE(def.Contains(Layers::IgnoreRaycast));
    EXPECT_TRUE(def.Contains(Layers::Default));
    EXPECT_TRUE(def.Contains(31));
    // A mask has bits 0 to 31, so layer 32 is not contained, and FromLayer(40) gives an empty mask
    // rather than a wrapped bit.
    EXPECT_FALSE(def.Contains(32));
    EXPECT_EQ(LayerMask::FromLayer(40), LayerMask::None());

    // An unknown name adds nothing, and says so once.
    engine::testing::LogCapture log;
    EXPECT_EQ(LayerMask::GetMask("Cars", "Carz"), LayerMask::FromLayer(Layers::Cars));
    EXPECT_EQ(LayerMask::GetMask("Carz"), LayerMask::None());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("'Carz'"), std::string::npos);
}

} // namespace
