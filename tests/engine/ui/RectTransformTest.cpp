// Rect layout: anchors, pivot, anchored position and size delta place a rectangle in its parent;
// the canvas scales the 1080 × 1920 reference to the screen; moves of the node read back.
#include <gtest/gtest.h>

#include "engine/app/Screen.h"
#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"
#include "UiFixture.h"

namespace {

using engine::Rect;
using engine::RectTransform;

class RectTransformTest : public testing_support::UiFixture {
protected:
    // Centred on the 1080 × 1920 canvas, so its left edge is at 540 - 200 = 340 and its bottom
    // edge at 960 - 100 = 860. The world positions expected below build on these numbers.
    RectTransformTest() { parent = box("parent", nullptr, {0, 0}, {400, 200}); }
    RectTransform* parent;
};

struct PlacementCase {
    const char* name;
    // sizeDelta is added to the span between the anchors: it is the whole size where they meet in
    // a point, and a negative value insets a stretched rectangle.
    glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    // Given as lower-left corner and size, not as two corners.
    Rect expected; // in the parent's local space (origin at its pivot, its rectangle -200..200 × -100..100)
};

TEST_F(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangleInItsParent) {
    // Take "stretch with insets, shifted": the anchors span 400 × 200, and a size delta of (-20,
    // -40) leaves 380 × 160. The centred pivot moves to (5, 0), so the lower-left corner is (5 -
    // 190, 0 - 80) = (-185, -80).
    const PlacementCase cases[] = {
        {"centre point", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {{-50, -25}, {100, 50}}},
        {"bottom-left point, pivot at its corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {{-190, -80}, {100, 50}}},
        {"top-right point, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {{90, 30}, {100, 50}}},
        {"full stretch", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {{-200, -100}, {400, 200}}},
        {"stretch with insets, shifted", {0, 0}, {1, 1}, {.5f, .5f}, {5, 0}, {-20, -40}, {{-185, -80}, {380, 160}}},
        {"top edge stretch", {0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {0, 60}, {{-200, 30}, {400, 60}}},
        {"centre point, pivot top-left", {.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {100, 50}, {{0, -50}, {100, 50}}},
        {"partial anchors", {.25f, 0}, {.75f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {{-100, -100}, {200, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No frame runs before the checks, so size, node position and corners must be right as
        // soon as they are read. Earlier cases' children stay under the parent without affecting
        // later ones.
        RectTransform* child = rect(c.name, parent->node(), c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta);
        EXPECT_FLOAT_EQ(child->size().x, c.expected.size.x);
        EXPECT_FLOAT_EQ(child->size().y, c.expected.size.y);
        // The node's local origin is its pivot.
        const glm::vec2 pivotInParent = c.expected.min + c.pivot * c.expected.size;
        // For "top-right point", (90, 30) + (1, 1) × (100, 50) gives (190, 80): the parent's
        // corner (200, 100) moved by (-10, -20).
        EXPECT_FLOAT_EQ(child->node()->localPosition().x, pivotInParent.x);
        EXPECT_FLOAT_EQ(child->node()->localPosition().y, pivotInParent.y);
        // World space is the screen in pixels: the parent sits at the centre of 1080 × 1920.
        glm::vec3 corners[4];
        // Corner 0 is the lower left, 1 the upper left and 2 the upper right.
        child->worldCorners(corners);
        // Adding the offset directly works because the canvas scale is 1 here; at another scale it
        // would have to be multiplied first.
        EXPECT_NEAR(corners[0].x, 540 + c.expected.min.x, 1e-3);
        EXPECT_NEAR(corners[0].y, 960 + c.expected.min.y, 1e-3);
        EXPECT_NEAR(corners[2].x, 540 + c.expected.max().x, 1e-3);
        EXPECT_NEAR(corners[2].y, 960 + c.expected.max().y, 1e-3);
    }
}

TEST_F(RectTransformTest, OffsetsMoveOneCornerAndKeepTheOther) {
    // The pivot is off centre on purpose: moving one corner must change both the size delta and
    // the anchored position, by the pivot's share. With a centred pivot, mixing up the shares p
    // and 1 - p would go unnoticed.
    RectTransform* child = rect("child", parent->node(), {0, 0}, {1, 1}, {.3f, .7f}, {0, 0}, {0, 0});
    child->setOffsetMin({10, 20});
    // Must leave the lower-left corner where the line before put it. Together the two insets give
    // a size delta of (-40, -60), and with pivot (.3, .7) an anchored position of (10 - 12, 20 -
    // 42) = (-2, -22).
    child->setOffsetMax({-30, -40});
    glm::vec3 c[4];
    child->worldCorners(c);
    EXPECT_NEAR(c[0].x, 540 - 200 + 10, 1e-3);
    EXPECT_NEAR(c[0].y, 960 - 100 + 20, 1e-3);
    EXPECT_NEAR(c[2].x, 540 + 200 - 30, 1e-3);
    EXPECT_NEAR(c[2].y, 960 + 100 - 40, 1e-3);
    EXPECT_NEAR(child->offsetMin().x, 10, 1e-4);
    EXPECT_NEAR(child->offsetMax().y, -40, 1e-4);

    // Drops the insets set above, so the child fills the parent's 400 × 200 again.
    child->stretchToParent();
    EXPECT_EQ(child->size(), glm::vec2(400, 200));
    EXPECT_EQ(child->offsetMin(), glm::vec2(0, 0));
}

TEST_F(RectTransformTest, AResizedParentMovesAndStretchesItsChildrenAtOnce) {
    RectTransform* stretched = rect("stretched", parent->node(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20});
    RectTransform* pinned = rect("pinned", parent->node(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50});
    // Depends on the resized parent only through "stretched", so the change has to travel down two
    // levels.
    RectTransform* grandchild = rect("inner", stretched->node(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    // No frames() follows, so the children must be up to date without a layout pass. The size
    // delta of -20 is kept: 600 - 20 = 580 and 300 - 20 = 280.
    parent->setSizeDelta({600, 300});
    EXPECT_EQ(stretched->size(), glm::vec2(580, 280));
    // Half of the new 600 × 300: anchor and pivot are both the upper-right corner, so the node
    // sits exactly on it.
    EXPECT_EQ(glm::vec2(pinned->node()->localPosition()), glm::vec2(300, 150));
    // The grandchild stays at its parent's lower-left corner.
    EXPECT_EQ(grandchild->node()->position(), glm::vec3(540 - 290, 960 - 140, 0));
}

TEST_F(RectTransformTest, MovingTheNodeDirectlyReadsBackIntoTheAnchoredPosition) {
    RectTransform* child = rect("child", parent->node(), {1, 0}, {1, 0}, {.5f, .5f}, {-20, 30}, {40, 40});
    // Sets a world position on the node, bypassing the RectTransform. In the parent's space it is
    // (60, 40).
    child->node()->setPosition({600, 1000, 0});
    // The anchor is the parent's lower-right corner, (200, -100) from its centre, so the result is
    // (60 - 200, 40 + 100) = (-140, 140).
    EXPECT_NEAR(child->anchoredPosition().x, 600 - 540 - 200, 1e-3);
    EXPECT_NEAR(child->anchoredPosition().y, 1000 - 960 + 100, 1e-3);
    // The layout pass keeps the node where it was moved to.
    frames(2);
    // Would fail if layout placed the node from the old anchored position (-20, 30) instead of the
    // one read back from the move.
    EXPECT_NEAR(child->node()->position().x, 600, 1e-3);
    EXPECT_NEAR(child->node()->position().y, 1000, 1e-3);
}

struct ScreenCase {
    const char* name;
    glm::ivec2 screen;
    engine::Canvas::ScaleMode mode;
    // 0 follows the width and 1 the height.
    float match;
    float scale;
    // In canvas units: the screen's size divided by the scale.
    glm::vec2 canvasSize;
};

TEST_F(RectTransformTest, TheCanvasScalesTheReferenceResolutionToTheScreen) {
    using Mode = engine::Canvas::ScaleMode;
    // Expand takes the smaller of the two screen-to-reference ratios, so the whole reference fits;
    // Shrink takes the larger. At 1080 × 2400 the ratios are 1 and 1.25: Expand keeps scale 1 and
    // a height of 2400, Shrink scales by 1.25 and leaves 1080 / 1.25 = 864 units of width.
    const ScreenCase cases[] = {
        {"reference", {1080, 1920}, Mode::Expand, 0, 1.0f, {1080, 1920}},
        {"half size window", {540, 960}, Mode::Expand, 0, 0.5f, {1080, 1920}},
        {"taller phone gains height", {1080, 2400}, Mode::Expand, 0, 1.0f, {1080, 2400}},
        {"wider window gains width", {1440, 1920}, Mode::Expand, 0, 1.0f, {1440, 1920}},
        {"match width on a wide window", {1440, 1920}, Mode::MatchWidthOrHeight, 0, 4.0f / 3.0f, {1080, 1440}},
        {"match height on a wide window", {1440, 1920}, Mode::MatchWidthOrHeight, 1, 1.0f, {1440, 1920}},
        {"shrink on a tall phone", {1080, 2400}, Mode::Shrink, 0, 1.25f, {864, 1920}},
    };
    // Made once, before the loop, so it has to follow every change of screen and mode.
    RectTransform* top = rect("top", nullptr, {.5f, 1}, {.5f, 1}, {.5f, 1}, {0, -100}, {200, 100});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets screen, mode and match together, so nothing carries over from the case
        // before.
        engine::Screen::setVirtualSize(c.screen.x, c.screen.y);
        canvas->scaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        // The canvas is read only after a frame, which lets it take up the new screen size and
        // mode.
        frames(1);
        EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
        EXPECT_NEAR(canvas->size().x, c.canvasSize.x, 0.01);
        EXPECT_NEAR(canvas->size().y, c.canvasSize.y, 0.01);
        // A rectangle anchored to the top keeps its distance from the top edge, in canvas units.
        glm::vec3 corners[4];
        top->worldCorners(corners);
        // World space is in pixels, so the 100 units are scaled: in the shrink case the top edge
        // is at 2400 - 125 = 2275.
        EXPECT_NEAR(corners[1].y, c.screen.y - 100 * c.scale, 0.01);
        EXPECT_NEAR((corners[1].x + corners[2].x) * 0.5f, c.screen.x * 0.5f, 0.01);
    }
}

} // namespace
