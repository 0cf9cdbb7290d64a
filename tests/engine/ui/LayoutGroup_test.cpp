/*
 * Checks where a layout group puts its children and how a scroll view moves and clips its content.
 * Tests build a group and children under one canvas, set the group's fields, step a frame so that
 * the layout is applied, and then compare the resulting rectangles. The scrolling fixture builds
 * on the same canvas but has a content object of its own, whose layout group grows it to the
 * height of its rows. Rows there carry a Probe, so a test can see which pointer events reached
 * them.
 */
#include <gtest/gtest.h>

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "tests/engine/ui/Probe.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::LayoutAxis;
using engine::Object;
using engine::RectTransform;
using engine::UiRect;

class Layout : public engine::testing::UiFixture {
protected:
    // The base fixture is constructed before this initialiser runs, so MakeCanvas can already be
    // used to bind the reference.
    Layout() : canvas(MakeCanvas("canvas")) {}
    // Leaves the new layout group in the group member, so call this before touching group, which
    // is null until then. A second call would redirect it to the newer one.
    Object& Group(glm::vec2 pos, glm::vec2 size) {
        Object& o = Make("group", &canvas);
        Place(o, pos, size);
        group = &o.AddComponent<engine::LayoutGroup>();
        return o;
    }
    RectTransform& Child(Object& parent, glm::vec2 size) {
        Object& o = MakeImage("child", parent, {0, 0}, size);
        return *o.GetComponent<RectTransform>();
    }
    Object& canvas;
    engine::LayoutGroup* group = nullptr;
};

TEST_F(Layout, ColumnWithPaddingAndSpacingSkipsInactiveChildren) {
    Object& g = Group({100, 100}, {300, 500});
    group->padding = {10, 10, 20, 0};
    group->spacing = 5;
    RectTransform& a = Child(g, {50, 40});
    RectTransform& hidden = Child(g, {50, 1000});
    // The hidden child is 1000 tall, so counting it by mistake would push b far down.
    hidden.GetObject().SetActive(false);
    RectTransform& b = Child(g, {80, 60});
    StepFrames(1);
    // The left padding gives x = 100 + 10 and the top padding, the third value, gives y = 100 +
    // 20. The next child starts 5 below this one's bottom: 160 + 5 = 165. Both keep their own
    // widths, as stretching is not asked for.
    EXPECT_EQ(a.Rect(), (UiRect{{110, 120}, {160, 160}}));
    EXPECT_EQ(b.Rect(), (UiRect{{110, 165}, {190, 225}}));
}

TEST_F(Layout, RowCentredWithStretchedChildren) {
    Object& g = Group({0, 0}, {400, 100});
    group->direction = LayoutAxis::Horizontal;
    group->childAlignment = engine::TextAnchor::MiddleCenter;
    group->stretchChildren = true;
    group->padding = {0, 0, 10, 10};
    group->spacing = 20;
    RectTransform& a = Child(g, {100, 10});
    RectTransform& b = Child(g, {100, 10});
    StepFrames(1);
    // The row needs 100 + 20 + 100 = 220 of the 400, and half of the remaining 180 puts the first
    // child at x = 90. Stretching replaces the height of 10 with 100 - 10 - 10 = 80.
    EXPECT_EQ(a.Rect(), (UiRect{{90, 10}, {190, 90}}));
    EXPECT_EQ(b.Rect(), (UiRect{{210, 10}, {310, 90}}));

    // Stretched children keep following the group.
    g.GetComponent<RectTransform>()->sizeDelta.y = 200;
    StepFrames(1);
    EXPECT_EQ(a.Rect().Height(), 180.0f);
}

TEST_F(Layout, FitToContentsSizesTheGroupAndDisabledGroupLeavesChildren) {
    Object& g = Group({0, 0}, {200, 10});
    group->fitToContents = true;
    group->spacing = 10;
    group->padding = {0, 0, 5, 5};
    for (int i = 0; i < 3; ++i)
        Child(g, {200, 50});
    StepFrames(1);
    // Only the gaps between children count, two for three children, so the height goes from 10 to
    // 180.
    EXPECT_EQ(g.GetComponent<RectTransform>()->Rect().Height(), 5 + 50 * 3 + 10 * 2 + 5);

    group->SetEnabled(false);
    // Holds on to the object itself, since the insertion below shifts it from index 0 to 1.
    RectTransform& first = *g.GetTransform().GetChild(0)->GetObject().GetComponent<RectTransform>();
    const UiRect before = first.Rect();
    // With a working group the new first sibling would push this child down by 50 + 10 = 60.
    Child(g, {200, 50}).GetTransform().SetAsFirstSibling();
    StepFrames(1);
    EXPECT_EQ(first.Rect(), before);
}

class Scrolling : public Layout {
protected:
    // A 400-tall viewport at y 100 over ten 100-tall rows.
    Scrolling() {
        Object& view = MakeImage("view", canvas, {0, 100}, {720, 400});
        scroll = &view.AddComponent<engine::ScrollView>();
        Object& content = Make("content", &view);
        // Starts with no height: fitToContents makes it 10 * 100 = 1000 once a frame has run, so
        // tests step a frame before they scroll.
        Place(content, {0, 0}, {720, 0});
        auto& g = content.AddComponent<engine::LayoutGroup>();
        g.fitToContents = true;
        for (int i = 0; i < 10; ++i) {
            Object& row = MakeImage("row", content, {0, 0}, {720, 100});
            row.AddComponent<engine::testing::Probe>("row" + std::to_string(i), log);
        }
        scroll->content = content.GetComponent<RectTransform>();
    }
    // Finds a row by its sibling index, which equals the number in its Probe tag because the rows
    // are created in order.
    RectTransform& Row(int i) {
        return *scroll->content->GetTransform()
                    .GetChild(size_t(i))
                    ->GetObject()
                    .GetComponent<RectTransform>();
    }
    engine::ScrollView* scroll = nullptr;
    std::vector<std::string> log;
};

TEST_F(Scrolling, DragMovesTheContentWithinItsBoundsAndTakesThePressFromTheRow) {
    StepFrames(1);
    EXPECT_EQ(Row(0).Rect().min.y, 100.0f);
    // The press is 350 below the viewport's top, which is in row 3. Moving up by 150 gives the
    // offset of 150, and row 0 goes from 100 to -50.
    Down({300, 450});
    Move({300, 300});
    Up({300, 300});
    EXPECT_EQ(log, (std::vector<std::string>{"row3.down", "row3.up"})) << "no click after a scroll";
    StepFrames(1);
    EXPECT_FLOAT_EQ(scroll->Offset(), 150.0f);
    EXPECT_EQ(Row(0).Rect().min.y, -50.0f);

    Down({300, 480});
    Move({300, 100});
    // The two moves add up to 2480, far beyond the end, so the offset stops at 1000 - 400 = 600.
    // The last row then ends at 100 + 1000 - 600 = 500, the viewport's bottom.
    Move({300, -2000});
    Up({300, -2000});
    StepFrames(1);
    EXPECT_FLOAT_EQ(scroll->Offset(), 600.0f) << "1000 of content in a 400 view";
    EXPECT_EQ(Row(9).Rect().max.y, 500.0f);
}

TEST_F(Scrolling, RowsOutsideTheViewportAreClippedAwayFromPointers) {
    StepFrames(1);
    log.clear();
    Tap({300, 550}); // row 4 lies there, below the viewport's bottom at 500
    EXPECT_TRUE(log.empty());
    Tap({300, 150});
    EXPECT_EQ(log, (std::vector<std::string>{"row0.down", "row0.up", "row0.click"}));
}

} // namespace
