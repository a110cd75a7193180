// Layout groups and content size fitters: children lined up with spacing, padding and alignment,
// controlled sizes, and a fitted parent that follows its children (how sprite numbers size).
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/UiLayout.h"
#include "UiFixture.h"

namespace {

using engine::Alignment;
using engine::HorizontalLayoutGroup;
using engine::RectTransform;

class LayoutTest : public testing_support::UiFixture {
protected:
    // The left and bottom edges of a child in its parent's rectangle, measured from that rectangle's
    // lower-left corner.
    static glm::vec2 cornerInParent(RectTransform* child) {
        const engine::Rect parent = child->parentRect()->rect();
        return glm::vec2(child->node()->localPosition()) + child->rect().min - parent.min;
    }
};

TEST_F(LayoutTest, AFittedGroupLinesItsChildrenUpEdgeToEdgeAndFollowsThem) {
    RectTransform* number = box("number", nullptr, {0, 0}, {10, 10});
    auto* group = number->node()->addComponent<HorizontalLayoutGroup>();
    group->childAlignment = Alignment::MiddleCenter;
    auto* fitter = number->node()->addComponent<engine::ContentSizeFitter>();
    fitter->horizontalFit = fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    const glm::vec2 sizes[] = {{40, 60}, {30, 60}, {50, 70}};
    std::vector<RectTransform*> glyphs;
    for (int i = 0; i < 3; ++i) glyphs.push_back(box("g" + std::to_string(i), number->node(), {0, 0}, sizes[i]));
    frames(1);
    EXPECT_EQ(number->size(), glm::vec2(120, 70));
    EXPECT_NEAR(cornerInParent(glyphs[0]).x, 0, 1e-3);
    EXPECT_NEAR(cornerInParent(glyphs[1]).x, 40, 1e-3);
    EXPECT_NEAR(cornerInParent(glyphs[2]).x, 70, 1e-3);
    EXPECT_NEAR(cornerInParent(glyphs[0]).y, 5, 1e-3); // centred in the row's height
    // The number stays centred where it was put.
    EXPECT_NEAR(number->node()->position().x, 540, 1e-3);

    // A hidden glyph leaves the row; rebuild() gives the result without waiting for the frame.
    glyphs[1]->node()->setActive(false);
    engine::UiLayout::rebuild(*number);
    EXPECT_EQ(number->size(), glm::vec2(90, 70));
    EXPECT_NEAR(cornerInParent(glyphs[2]).x, 40, 1e-3);
}

struct RowCase {
    const char* name;
    Alignment alignment;
    bool controlWidth, expandWidth;
    float firstLeft, secondLeft, childWidth, bottom;
};

TEST_F(LayoutTest, PaddingSpacingAlignmentAndControlledSizesPlaceTheRow) {
    // Row 500 × 100, padding left 10, right 20, top 5, bottom 5, spacing 10; three 50 × 40 children.
    const RowCase cases[] = {
        {"upper left", Alignment::UpperLeft, false, false, 10, 70, 50, 55},
        {"middle centre", Alignment::MiddleCenter, false, false, 160, 220, 50, 30},
        {"lower right", Alignment::LowerRight, false, false, 310, 370, 50, 5},
        {"expanded slots, sizes kept, centred in them", Alignment::MiddleCenter, false, true, 60, 220, 50, 30},
        {"controlled and expanded", Alignment::UpperLeft, true, true, 10, 170, 150, 55},
        {"controlled, preferred width", Alignment::UpperLeft, true, false, 10, 90, 70, 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* row = box(c.name, nullptr, {0, 0}, {500, 100});
        auto* group = row->node()->addComponent<HorizontalLayoutGroup>();
        group->padding = {10, 20, 5, 5};
        group->spacing = 10;
        group->childAlignment = c.alignment;
        group->childControlWidth = c.controlWidth;
        group->childForceExpandWidth = c.expandWidth;
        std::vector<RectTransform*> children;
        for (int i = 0; i < 3; ++i) {
            children.push_back(box("c" + std::to_string(i), row->node(), {0, 0}, {50, 40}));
            // What a controlling group sizes them to.
            children.back()->node()->addComponent<engine::LayoutElement>()->preferredWidth = 70;
        }
        frames(1);
        EXPECT_NEAR(cornerInParent(children[0]).x, c.firstLeft, 1e-3);
        EXPECT_NEAR(cornerInParent(children[1]).x, c.secondLeft, 1e-3);
        EXPECT_NEAR(children[1]->size().x, c.childWidth, 1e-3);
        EXPECT_NEAR(cornerInParent(children[2]).y, c.bottom, 1e-3);
        row->node()->destroy();
        frames(1);
    }
}

TEST_F(LayoutTest, IgnoredChildrenAndPreferredSizeOverridesAreRespected) {
    RectTransform* row = box("row", nullptr, {0, 0}, {10, 10});
    row->node()->addComponent<HorizontalLayoutGroup>()->spacing = 5;
    auto* fitter = row->node()->addComponent<engine::ContentSizeFitter>();
    fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    box("a", row->node(), {0, 0}, {100, 20});
    RectTransform* badge = box("badge", row->node(), {300, 300}, {40, 40});
    badge->node()->addComponent<engine::LayoutElement>()->ignoreLayout = true;
    box("b", row->node(), {0, 0}, {60, 20});
    frames(1);
    EXPECT_FLOAT_EQ(row->size().x, 165);
    EXPECT_EQ(badge->anchoredPosition(), glm::vec2(300, 300));
    // An image's preferred size is its sprite's; without one, its rectangle's.
    auto* image = row->node()->child(0)->addComponent<engine::Image>();
    EXPECT_EQ(engine::UiLayout::preferredSize(*image->rectTransform()), glm::vec2(100, 20));
}

} // namespace
