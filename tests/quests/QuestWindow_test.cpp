// The quest window of the game's HUD, laid out on a 720 x 1280 screen: whatever the quest's
// title, its letters stay inside the panel and clear of the claim button.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Transform.h"
#include "foundation/Locator.h"
#include "quests/IUIQuestQueue.h"
#include "quests/ServiceQuestQueue.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::UiRect;

// The first test picks the title's letters out of everything drawn by this colour. The Balance
// background in the last test is looked up by the same RGB.
constexpr ImU32 kTitleInk = IM_COL32(0x1B, 0x26, 0x31, 0xFF);

struct TitleCase {
    const char* title;
    bool claim;
};
// Google Test finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// TitleCase. Without it a failure would print the raw bytes of the struct instead of the title.
void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << '"' << c.title << '"' << (c.claim ? " with the claim button" : "");
}

class Hud : public engine::testing::UiFixture {
protected:
    Hud() : _hud(world().Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/services/HUD"))) {}

    // Paths start below the HUD's root. A path that finds nothing gives a default UiRect, but an
    // object that is found must have a RectTransform, as that result is used unchecked.
    UiRect RectOf(const char* path) {
        engine::Transform* t = _hud.GetTransform().Find(path);
        return t ? t->GetObject().GetComponent<engine::RectTransform>()->Rect() : UiRect{};
    }
    // False both for a path that finds nothing and for an object that is inactive itself or
    // through a parent.
    bool Shown(const char* path) {
        engine::Transform* t = _hud.GetTransform().Find(path);
        return t && t->GetObject().ActiveInHierarchy();
    }

private:
    engine::Object& _hud;
};

class QuestWindow : public Hud, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(QuestWindow, TitleStaysInThePanelAndClearOfTheClaimButton) {
    auto* window = game::Locator::Resolve<game::IUIQuestQueue>();
    ASSERT_TRUE(window);
    // The test drives the window only through the service's observables, so the binding from
    // service to view is covered too.
    window->Visible().SetValue(true);
    window->Title().SetValue(GetParam().title);
    window->ClaimVisible().SetValue(GetParam().claim);
    StepFrames(2);

    ASSERT_TRUE(Shown("QuestWindow/Panel"));
    // The right-hand limit below depends on the flag, so the button must really have followed it.
    ASSERT_EQ(Shown("QuestWindow/Panel/Claim"), GetParam().claim);
    const UiRect box = RectOf("QuestWindow/Panel");
    const UiRect button = RectOf("QuestWindow/Panel/Claim");
    // Measured from the drawn triangles and not from the text's rectangle, so letters that spill
    // out of their rectangle count.
    const UiRect ink = engine::testing::OpaqueBounds(engine::testing::DrawnTriangles(), kTitleInk);
    ASSERT_GT(ink.Area(), 0.0f) << "the title is drawn";
    EXPECT_GE(ink.min.x, box.min.x);
    EXPECT_GE(ink.min.y, box.min.y);
    EXPECT_LE(ink.max.y, box.max.y);
    EXPECT_LE(ink.max.x, GetParam().claim ? button.min.x : box.max.x);
}

// "Customers are on the way!" runs with and without the button, so the same letters are held to
// both right-hand limits.
INSTANTIATE_TEST_SUITE_P(Titles, QuestWindow,
                         ::testing::Values(TitleCase{"Build the workbench", true},
                                           TitleCase{"Customers are on the way!", true},
                                           TitleCase{"Set up the paint booth", true},
                                           TitleCase{"Customers are on the way!", false},
                                           TitleCase{"Pick up the cash", false}));

// The HUD's backgrounds keep the world's labels from showing through what they hold.
TEST_F(Hud, BackgroundsAreOpaqueEnoughToRead) {
    auto* window = game::Locator::Resolve<game::IUIQuestQueue>();
    ASSERT_TRUE(window);
    window->Visible().SetValue(true);
    window->Title().SetValue("Pick up the cash");
    StepFrames(2);
    const auto tris = engine::testing::DrawnTriangles();
    const struct {
        const char* path;
        ImU32 rgb;
        int minAlpha;
        float skipLeft; // canvas units kept clear of the icon drawn on the background
    } backgrounds[] = {{"QuestWindow/Panel", IM_COL32(0xFF, 0xFF, 0xFF, 0), 255, 130.0f},
                       {"Balance", IM_COL32(0x1B, 0x26, 0x31, 0), 230, 0.0f}};
    for (const auto& b : backgrounds) {
        // The shape's anti-aliased rim fades out on purpose; its body carries the image's alpha.
        UiRect r = RectOf(b.path);
        r.min.x += b.skipLeft;
        // Below every alpha, so a background for which no triangle matches fails the check at the
        // end instead of passing it.
        int body = -1;
        for (const auto& t : tris) {
            const ImVec2 c = t.Centroid();
            if (!t.OfColor(b.rgb) || c.x < r.min.x || c.y < r.min.y || c.x > r.max.x || c.y > r.max.y)
                continue;
            // ImU32 keeps alpha in its top byte here. Taking the largest one ignores the faded
            // rim: vertices with alphas 0, 0 and 230 give a body of 230.
            for (const auto& v : t.v)
                body = std::max(body, int(v.col >> 24));
        }
        EXPECT_GE(body, b.minAlpha) << b.path;
    }
}

} // namespace
