// UI tweens through the frame loop: anchored moves and fades reach their ends, and die quietly
// with their targets.
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"
#include "UiFixture.h"

namespace {

class UiTweensTest : public testing_support::UiFixture {};

TEST_F(UiTweensTest, AnAnchoredMoveOfOneAxisLeavesTheOtherToWhoeverElseMovesIt) {
    engine::RectTransform* line = box("line", nullptr, {0, 0}, {10, 400});
    int completed = 0;
    engine::anchoredXTo(line, 300, 0.5f).onComplete([&] { ++completed; });
    frames(15); // 0.25 s: out-quad is three quarters of the way
    EXPECT_NEAR(line->anchoredPosition().x, 225, 1);
    line->setAnchoredPosition({line->anchoredPosition().x, -80});
    frames(20);
    EXPECT_EQ(line->anchoredPosition(), glm::vec2(300, -80));
    EXPECT_EQ(completed, 1);
    // The world position follows at once: the crosshair reads it in the same step.
    EXPECT_FLOAT_EQ(line->node()->position().x, 540 + 300);
}

TEST_F(UiTweensTest, FadesOfAGraphicAndOfAGroupEndWithTheirTargets) {
    engine::Node* marker = box("marker", nullptr, {0, 0}, {50, 50})->node();
    auto* image = marker->addComponent<engine::Image>();
    image->setAlpha(0);
    auto* group = marker->addComponent<engine::CanvasGroup>();
    engine::fadeTo(image, 1.0f, 1.0f).setEase(engine::Ease::Linear);
    engine::fadeTo(group, 0.0f, 0.5f);
    frames(30);
    EXPECT_NEAR(image->alpha(), 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    int completed = 0;
    auto tween = engine::colorTo(image, {1, 0, 0, 1}, 1.0f).onComplete([&] { ++completed; });
    marker->destroy();
    frames(70);
    EXPECT_FALSE(tween.isActive());
    EXPECT_EQ(completed, 0);
}

} // namespace
