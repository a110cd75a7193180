// Controls under real input: the toggle's state and handler, the slider's value from the pointer,
// the scroll view's dragging, edges and pages, and drags taking presses away from buttons.
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "UiFixture.h"

namespace {

using engine::Image;
using engine::RectTransform;

class WidgetsTest : public testing_support::UiFixture {};

TEST_F(WidgetsTest, AToggleFlipsOnATapShowsItsCheckmarkAndReportsTheNewState) {
    RectTransform* r = box("toggle", nullptr, {0, 0}, {120, 120});
    r->node()->addComponent<Image>();
    auto* toggle = r->node()->addComponent<engine::Toggle>();
    // The checkmark is a child of the toggle and sits over the centre, where the taps land, so
    // those taps must still reach the toggle through it.
    auto* check = box("check", r->node(), {0, 0}, {80, 80})->node()->addComponent<Image>();
    toggle->graphic = check;
    // Set before the listener is attached, so the start state is known and this call cannot show
    // up in `reported`.
    toggle->setIsOn(false);
    std::vector<bool> reported;
    toggle->onValueChanged.addListener([&](bool on) { reported.push_back(on); });

    tap(screenAt({0, 0}));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());
    tap(screenAt({0, 0}));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(check->enabled());
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));

    // Not interactable: a tap changes nothing; code may still set it, quietly or not.
    toggle->setInteractable(false);
    tap(screenAt({0, 0}));
    EXPECT_FALSE(toggle->isOn());
    toggle->setIsOnWithoutNotify(true);
    // The toggle is already on here, so this call changes nothing and must not notify: `reported`
    // keeps the two entries from the taps.
    toggle->setIsOn(true);
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_TRUE(check->enabled());
}

TEST_F(WidgetsTest, ASliderTakesItsValueFromThePointerAndMovesItsFill) {
    RectTransform* bar = box("bar", nullptr, {0, 0}, {800, 60});
    auto* slider = bar->node()->addComponent<engine::Slider>();
    // Anchored from 0 to 1 with no extra size, the fill gets its width from its anchors alone, and
    // those are what the slider moves.
    RectTransform* fill = rect("fill", bar->node(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    fill->node()->addComponent<Image>();
    slider->fillRect = fill;
    slider->minValue = 0;
    slider->maxValue = 200;
    std::vector<float> reported;
    slider->onValueChanged.addListener([&](float v) { reported.push_back(v); });

    tap(screenAt({-200, 0})); // a quarter along
    // The bar spans -400 to 400, so -200 lies 200 of 800 along: 0.25 of the range 0 to 200 is 50,
    // and the fill is 0.25 of 800, or 200 wide.
    EXPECT_NEAR(slider->value(), 50, 1e-3);
    EXPECT_NEAR(fill->size().x, 200, 1e-3);
    drag(screenAt({-200, 0}), screenAt({600, 0})); // past the end: clamped
    EXPECT_FLOAT_EQ(slider->value(), 200);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);

    slider->wholeNumbers = true;
    slider->setValue(33.4f);
    EXPECT_FLOAT_EQ(slider->value(), 33);
    slider->direction = engine::Slider::Direction::RightToLeft;
    slider->setNormalizedValue(0.25f);
    // Filling from the right, a quarter covers 0.75 to 1 of the bar, so it is the lower anchor
    // that moves. A quarter of 200 is 50, already whole, so rounding does not shift it.
    EXPECT_NEAR(fill->anchorMin().x, 0.75f, 1e-2);

    // A bar that only shows a value ignores the pointer.
    const size_t before = reported.size();
    slider->setInteractable(false);
    tap(screenAt({300, 0}));
    EXPECT_EQ(reported.size(), before);
}

// Nothing is built until a test calls makePages, which it must do first: the pointers below are
// null before that.
class ScrollViewTest : public testing_support::UiFixture {
protected:
    // A 600 × 400 viewport over a row of pages 600 wide, the content anchored at its left edge.
    void makePages(int count) {
        viewport = box("view", nullptr, {0, 0}, {600, 400});
        viewport->node()->addComponent<Image>();
        viewport->node()->addComponent<engine::RectMask>();
        scroll = viewport->node()->addComponent<engine::ScrollView>();
        // The anchors stretch the content to the viewport's height, and its pivot is on the left
        // edge. Its x is therefore 0 at the first page and falls by 600 a page, down to -600 *
        // (count - 1).
        content = rect("content", viewport->node(), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {600.0f * count, 0});
        for (int i = 0; i < count; ++i) {
            RectTransform* page = rect("page" + std::to_string(i), content->node(), {0, 0}, {0, 1}, {0.5f, 0.5f},
                                       {300.0f + 600.0f * i, 0}, {600, 0});
            page->node()->addComponent<Image>();
        }
        scroll->content = content;
        scroll->vertical = false;
    }
    RectTransform* viewport = nullptr;
    RectTransform* content = nullptr;
    engine::ScrollView* scroll = nullptr;
};

TEST_F(ScrollViewTest, DraggingMovesTheContentWithTheFingerAndItGlidesOn) {
    makePages(3);
    scroll->inertia = false;
    drag(screenAt({200, 0}), screenAt({-100, 0}));
    // Three pages are 1800 wide in a 600 viewport, which leaves 1200 to scroll: 300 of that is the
    // 0.25 expected below.
    EXPECT_NEAR(content->anchoredPosition().x, -300, 1e-3);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0); // vertical scrolling is off
    EXPECT_NEAR(scroll->normalizedPosition().x, 0.25f, 1e-3);
    frames(30);
    EXPECT_NEAR(content->anchoredPosition().x, -300, 1e-3);

    scroll->inertia = true;
    // Starting from -300, this ends near -500, well short of the far edge at -1200, so the glide
    // has room to run.
    drag(screenAt({200, 0}), screenAt({0, 0}), 4);
    const float released = content->anchoredPosition().x;
    frames(20);
    EXPECT_LT(content->anchoredPosition().x, released - 20) << "keeps going after the release";
    frames(200);
    // The glide has to end in a velocity of exactly zero, not just fade towards it.
    EXPECT_FLOAT_EQ(scroll->velocity().x, 0.0f);
}

TEST_F(ScrollViewTest, PastAnEdgeItSpringsBackOrStops) {
    makePages(2);
    drag(screenAt({-200, 0}), screenAt({200, 0})); // pulls the start edge 400 in
    const float pulled = content->anchoredPosition().x;
    EXPECT_GT(pulled, 0);
    EXPECT_LT(pulled, 400) << "over the edge it follows less than the finger";
    frames(60);
    EXPECT_NEAR(content->anchoredPosition().x, 0, 0.5);

    scroll->movementType = engine::ScrollView::MovementType::Clamped;
    // The finger travels 800 but two pages leave only 600 to scroll. The position is checked with
    // no frames in between, so there is no overshoot left to spring back.
    drag(screenAt({200, 0}), screenAt({-600, 0}));
    EXPECT_NEAR(content->anchoredPosition().x, -600, 1e-3);
}

TEST_F(ScrollViewTest, PagingSettlesOnTheNearestPageOrFollowsAFlick) {
    makePages(3);
    scroll->paging = true;
    std::vector<int> pages;
    scroll->onPageChanged.addListener([&](int p) { pages.push_back(p); });
    int drags = 0, dragEnds = 0;
    scroll->dragEvent.addListener([&] { ++drags; });
    scroll->endDragEvent.addListener([&] { ++dragEnds; });

    // 350 is more than half of a 600 page, so the nearest page is the second, at -600.
    drag(screenAt({200, 0}), screenAt({-150, 0}), 30); // slowly past half a page
    frames(30);
    EXPECT_NEAR(content->anchoredPosition().x, -600, 0.5);
    EXPECT_EQ(scroll->currentPage(), 1);
    EXPECT_GT(drags, 0);
    EXPECT_EQ(dragEnds, 1);

    // 100 is far less than half a page, so by distance alone it would settle back on page 1; the
    // speed of the flick carries it to page 2.
    drag(screenAt({0, 0}), screenAt({-100, 0}), 2); // a short quick flick
    frames(30);
    EXPECT_EQ(scroll->currentPage(), 2);
    EXPECT_NEAR(content->anchoredPosition().x, -1200, 0.5);

    // With false the jump is immediate: the position is checked before another frame runs. It
    // still counts as a page change, the final 0 in `pages`.
    scroll->scrollToPage(0, false);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 0}));
}

TEST_F(ScrollViewTest, ADragStartedOnAButtonScrollsInsteadOfClicking) {
    makePages(2);
    // The first page is centred in the viewport while the content is at 0, so screenAt({0, 0})
    // hits this button.
    auto* button = box("button", content->node()->child(0), {0, 0}, {200, 100})->node();
    button->addComponent<Image>();
    int clicks = 0;
    button->addComponent<engine::Button>()->onClick.addListener([&] { ++clicks; });
    drag(screenAt({0, 0}), screenAt({-200, 0}));
    EXPECT_EQ(clicks, 0);
    EXPECT_LT(content->anchoredPosition().x, -100);
    // Ends any glide left from the drag, which could otherwise carry the button away from the
    // point tapped next.
    scroll->stopMovement();
    content->setAnchoredPosition({0, 0});
    frames(1);
    tap(screenAt({0, 0}));
    // Losing one press to a drag does not stop the button from taking the next tap.
    EXPECT_EQ(clicks, 1);

    // A disabled scroll view takes no drags (screens disable it while they animate).
    scroll->setEnabled(false);
    // Starts beside the button, which reaches only to 100, and would scroll by 400 if the view
    // were enabled.
    drag(screenAt({200, 0}), screenAt({-200, 0}));
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0);
}

} // namespace
