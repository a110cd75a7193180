// Pointer events: a tap goes to the topmost raycast target under it and up to the nearest control
// above that; where nothing of the UI is hit the tap passes through for the game's own handling.
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiCamera.h"
#include "UiFixture.h"

namespace {

using engine::Button;
using engine::Image;

class PointerEventsTest : public testing_support::UiFixture {
protected:
    // A button with an image, counting its clicks in clicks[name].
    Button* button(const std::string& name, engine::Node* parent, glm::vec2 position, glm::vec2 size) {
        engine::RectTransform* r = box(name, parent, position, size);
        r->node()->addComponent<Image>();
        auto* b = r->node()->addComponent<Button>();
        b->onClick.addListener([this, name] { clicked.push_back(name); });
        return b;
    }
    std::vector<std::string> clicked;
};

// Reads the pass-through list during the frame, as game code in an update would.
class PassThroughProbe : public engine::Component {
public:
    std::vector<glm::vec2>* seen = nullptr;
    void update() override {
        for (const auto& e : engine::UiSystem::current()->events().passedThrough())
            if (e.phase == engine::PointerPhase::Down) seen->push_back(e.position);
    }
};

TEST_F(PointerEventsTest, ATapGoesToTheTopmostControlAndEmptySpaceLetsItThrough) {
    std::vector<glm::vec2> passedThrough;
    world().createNode("probe")->addComponent<PassThroughProbe>()->seen = &passedThrough;
    button("below", nullptr, {0, 0}, {400, 400});
    button("above", nullptr, {100, 0}, {200, 200}); // a later sibling: drawn over "below"

    tap(screenAt({150, 0}));  // both cover it: the one on top takes it
    tap(screenAt({-150, 0})); // only "below" is there
    tap(screenAt({0, 700}));  // nothing there
    EXPECT_EQ(clicked, (std::vector<std::string>{"above", "below"}));
    ASSERT_EQ(passedThrough.size(), 1u);
    EXPECT_EQ(passedThrough[0], screenAt({0, 700}));
}

TEST_F(PointerEventsTest, WhatBlocksAndWhatLetsATapThroughToTheControlBelow) {
    std::vector<glm::vec2> passedThrough;
    world().createNode("probe")->addComponent<PassThroughProbe>()->seen = &passedThrough;
    button("below", nullptr, {0, 0}, {1000, 1000});

    struct Cover {
        const char* name;
        bool reachesBelow;
        std::function<void(engine::Node*)> make;
    };
    const Cover covers[] = {
        {"an image that is no raycast target", true,
         [](engine::Node* n) { n->addComponent<Image>()->raycastTarget = false; }},
        {"a text (no raycast target by default)", true, [](engine::Node* n) { n->addComponent<engine::Text>(); }},
        {"a group that does not block raycasts", true,
         [](engine::Node* n) {
             n->addComponent<Image>();
             n->addComponent<engine::CanvasGroup>()->blocksRaycasts = false;
         }},
        {"an inactive panel", true,
         [](engine::Node* n) {
             n->addComponent<Image>();
             n->setActive(false);
         }},
        {"a plain panel image", false, [](engine::Node* n) { n->addComponent<Image>(); }},
        {"a fully transparent image", false, [](engine::Node* n) { n->addComponent<Image>()->setAlpha(0); }},
        {"a button that is not interactable", false,
         [this](engine::Node* n) {
             n->addComponent<Image>();
             auto* b = n->addComponent<Button>();
             b->setInteractable(false);
             b->onClick.addListener([this] { clicked.push_back("disabled"); });
         }},
    };
    for (const auto& c : covers) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        engine::Node* cover = box(c.name, nullptr, {0, 0}, {300, 300})->node();
        c.make(cover);
        tap(screenAt({0, 0}));
        EXPECT_EQ(clicked, c.reachesBelow ? std::vector<std::string>{"below"} : std::vector<std::string>{});
        cover->destroy();
        frames(1);
    }
    // The UI took every one of those taps: none reached the game.
    EXPECT_TRUE(passedThrough.empty());
}

TEST_F(PointerEventsTest, AHitOnAChildOfAControlGoesUpToTheControl) {
    Button* b = button("button", nullptr, {0, 0}, {300, 120});
    engine::RectTransform* icon = box("icon", b->node(), {-100, 0}, {60, 60});
    icon->node()->addComponent<Image>();
    tap(screenAt({-100, 0}));
    EXPECT_EQ(clicked, std::vector<std::string>{"button"});
}

TEST_F(PointerEventsTest, TheUiCamerasScreenPointOfANodeIsWhereATapHitsIt) {
    // A window of another shape than the reference: the canvas scales and gains width.
    engine::Screen::setVirtualSize(720, 960);
    frames(1);
    Button* target = button("target", nullptr, {0, 0}, {60, 60});
    target->getComponent<engine::RectTransform>()->setAnchors({1, 0}, {1, 0});
    target->getComponent<engine::RectTransform>()->setAnchoredPosition({-100, 300});
    button("decoy", nullptr, {0, 0}, {60, 60});
    auto* camera = canvasNode->addComponent<engine::UiCamera>();
    frames(1);
    const glm::vec3 screen = camera->worldToScreenPoint(target->node()->position());
    EXPECT_NEAR(screen.x, 720 - 100 * 0.5f, 1e-3);
    EXPECT_NEAR(screen.y, 300 * 0.5f, 1e-3);
    tap(glm::vec2(screen));
    EXPECT_EQ(clicked, std::vector<std::string>{"target"});
}

TEST_F(PointerEventsTest, AMaskHidesTheClippedPartOfItsContentFromTaps) {
    engine::RectTransform* viewport = box("viewport", nullptr, {0, 0}, {200, 200});
    viewport->node()->addComponent<engine::RectMask>();
    button("content", viewport->node(), {0, 0}, {600, 200}); // sticks out left and right
    tap(screenAt({50, 0}));
    tap(screenAt({250, 0})); // inside the button, outside the mask
    EXPECT_EQ(clicked, std::vector<std::string>{"content"});
}

TEST_F(PointerEventsTest, ALaterCanvasDrawsAndHitsAboveAnEarlierOne) {
    button("first", nullptr, {0, 0}, {300, 300});
    engine::Node* overlay = world().createNode("Overlay");
    auto* top = overlay->addComponent<engine::Canvas>();
    top->sortOrder = 10;
    button("overlay button", overlay, {0, 0}, {300, 300});
    tap(screenAt({0, 0}));
    top->sortOrder = -10;
    tap(screenAt({0, 0}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"overlay button", "first"}));
}

TEST_F(PointerEventsTest, APressEndingOffTheControlIsNoClickAndPointersKeepTheirOwnPresses) {
    Button* b = button("button", nullptr, {0, 0}, {300, 120});
    // Down on it, up elsewhere.
    input->injectPointer(engine::PointerPhase::Down, screenAt({0, 0}));
    frames(1);
    EXPECT_TRUE(b->pressed());
    input->injectPointer(engine::PointerPhase::Up, screenAt({0, 500}));
    frames(1);
    EXPECT_FALSE(b->pressed());
    EXPECT_TRUE(clicked.empty());
    // Two pointers at once each click what they are on.
    button("other", nullptr, {0, -400}, {300, 120});
    input->injectPointer(engine::PointerPhase::Down, screenAt({0, 0}), 1);
    input->injectPointer(engine::PointerPhase::Down, screenAt({0, -400}), 2);
    input->injectPointer(engine::PointerPhase::Up, screenAt({0, -400}), 2);
    input->injectPointer(engine::PointerPhase::Up, screenAt({0, 0}), 1);
    frames(1);
    EXPECT_EQ(clicked, (std::vector<std::string>{"other", "button"}));
}

TEST_F(PointerEventsTest, PressedLooksShowOnTheTargetGraphicAndComeBack) {
    Button* b = button("button", nullptr, {0, 0}, {300, 120});
    b->pressedScale = 0.9f;
    auto* image = b->getComponent<Image>();
    input->injectPointer(engine::PointerPhase::Down, screenAt({0, 0}));
    frames(1);
    EXPECT_EQ(image->tint(), b->pressedColor);
    EXPECT_FLOAT_EQ(b->node()->localScale().x, 0.9f);
    input->injectPointer(engine::PointerPhase::Up, screenAt({0, 0}));
    frames(1);
    EXPECT_EQ(image->tint(), b->normalColor);
    EXPECT_FLOAT_EQ(b->node()->localScale().x, 1.0f);
    // A group above that forbids interaction shows the disabled look and takes no clicks.
    b->node()->addComponent<engine::CanvasGroup>()->interactable = false;
    tap(screenAt({0, 0}));
    EXPECT_EQ(image->tint(), b->disabledColor);
    EXPECT_EQ(clicked.size(), 1u);
}

} // namespace
