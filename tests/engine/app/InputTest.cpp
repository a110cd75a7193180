// Input as the game sees it: injected taps, SDL mouse, touch and key events mapped to pixels
// with a bottom-left origin, and per-frame lists that clear at the end of the frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>

#include "engine/app/Input.h"
#include "engine/app/Screen.h"
#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

using engine::Input;
using engine::PointerPhase;

// Feeds hand-built SDL events and injected input to the engine's input system and checks what a
// game would read back. The fixture starts an engine with input alone and fixes the virtual screen
// at 1080 by 1920, so the expected pixels can be worked out by hand. Events passed to handleEvent
// show in the queries at once, while an injected tap waits for the next frame. Calling frames(1)
// empties the per-frame lists: presses and releases go, but held state and the pointer position
// stay.
class InputTest : public testing_support::TestEngine {
protected:
    // The initialiser adds the systems, so input is set before a test body runs.
    InputTest() : input(addSystems(inputOnly()).input) { engine::Screen::setVirtualSize(1080, 1920); }

    // Starts from a setup with everything off, so no other system can take or add events.
    static engine::EngineSetup inputOnly() {
        engine::EngineSetup setup = engine::EngineSetup::none();
        setup.input = true;
        return setup;
    }

    // SDL gives touch positions as fractions of the window from its top left, not as pixels. Touch
    // device 1 differs from SDL_MOUSE_TOUCHID, so the event counts as a real finger.
    static SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 3) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // The default mouse id 0 is a real mouse; pass SDL_TOUCH_MOUSEID for a click that SDL made out
    // of a touch.
    static SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }

    // Comes from addSystems; the fixture only borrows it and never deletes it.
    Input* input;
};

TEST_F(InputTest, AnInjectedTapArrivesWholeInTheNextFrameOnly) {
    EXPECT_EQ(Input::current(), input);
    input->injectTap(100, 1800);
    EXPECT_FALSE(input->pointerDown()) << "not before the next frame";
    bool downSeen = false, upSeen = false;
    // Starts off the screen, so a probe that never ran cannot pass the position check.
    glm::vec2 seenAt{-1};
    // Read the way game code does: from an update during the frame.
    struct Probe : engine::Component {
        std::function<void()> fn;
        void update() override { fn(); }
    };
    auto* probe = world().createNode("probe")->addComponent<Probe>();
    // Must be set before the first frame runs: update() calls fn unchecked, and an empty
    // std::function throws.
    probe->fn = [&] {
        downSeen = input->pointerDown();
        upSeen = input->pointerUp();
        seenAt = input->pointerPosition();
    };
    frames(1);
    EXPECT_TRUE(downSeen);
    EXPECT_TRUE(upSeen);
    EXPECT_EQ(seenAt, glm::vec2(100, 1800));
    // The probe runs again and overwrites both flags, so false here means the tap is really over.
    frames(1);
    EXPECT_FALSE(downSeen);
    EXPECT_FALSE(upSeen);
    EXPECT_FALSE(input->pointerHeld());
    EXPECT_EQ(input->pointerPosition(), glm::vec2(100, 1800)) << "the position stays where the pointer was";
}

TEST_F(InputTest, TouchesMapToPixelsFromTheBottomLeft) {
    input->handleEvent(finger(SDL_FINGERDOWN, 0.25f, 0.25f));
    ASSERT_EQ(input->pointerEvents().size(), 1u);
    EXPECT_EQ(input->pointerEvents()[0].phase, PointerPhase::Down);
    EXPECT_EQ(input->pointerEvents()[0].pointer, 3);
    // x is 0.25 * 1080 = 270; y is flipped, (1 - 0.25) * 1920 = 1440.
    EXPECT_EQ(input->pointerPosition(), glm::vec2(270, 1440));
    EXPECT_TRUE(input->pointerHeld());
    input->handleEvent(finger(SDL_FINGERMOTION, 0.5f, 1.0f));
    input->handleEvent(finger(SDL_FINGERUP, 0.5f, 1.0f));
    EXPECT_EQ(input->pointerPosition(), glm::vec2(540, 0));
    EXPECT_FALSE(input->pointerHeld());
    // Down and up both fell in this frame, so both are reported although the pointer is no longer
    // held.
    EXPECT_TRUE(input->pointerDown());
    EXPECT_TRUE(input->pointerUp());
    ASSERT_EQ(input->pointerEvents().size(), 3u);
    EXPECT_EQ(input->pointerEvents()[1].phase, PointerPhase::Move);
    frames(1);
    EXPECT_TRUE(input->pointerEvents().empty());
}

TEST_F(InputTest, MouseClicksCountOnceEvenWhenSdlMirrorsThemAsTouches) {
    // Without a window, mouse points are pixels: the row at the top is y = height - 0.5.
    input->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 0));
    EXPECT_EQ(input->pointerPosition(), glm::vec2(10.5f, 1919.5f));
    // A touch that SDL also reports as a mouse click, and a click it also reports as a touch.
    input->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 500, 500, SDL_TOUCH_MOUSEID));
    SDL_Event mirrored = finger(SDL_FINGERDOWN, 0.1f, 0.1f);
    mirrored.tfinger.touchId = SDL_MOUSE_TOUCHID;
    input->handleEvent(mirrored);
    // Neither mirrored event was added: the one entry is the first real click.
    EXPECT_EQ(input->pointerEvents().size(), 1u);
    input->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 10, 0));
    EXPECT_EQ(input->pointerEvents().size(), 2u);
    EXPECT_EQ(input->pointerEvents()[1].pointer, Input::MOUSE_POINTER);
}

TEST_F(InputTest, KeysArePressedOncePerPressAndHeldUntilReleased) {
    input->handleEvent(key(SDL_KEYDOWN, SDLK_SPACE));
    EXPECT_TRUE(input->keyPressed(SDLK_SPACE));
    EXPECT_TRUE(input->keyHeld(SDLK_SPACE));
    frames(1);
    // The frame before emptied the presses, so a repeat wrongly taken as a new press would show up
    // below.
    input->handleEvent(key(SDL_KEYDOWN, SDLK_SPACE, true)); // auto-repeat
    EXPECT_FALSE(input->keyPressed(SDLK_SPACE));
    EXPECT_TRUE(input->keyHeld(SDLK_SPACE));
    input->handleEvent(key(SDL_KEYUP, SDLK_SPACE));
    EXPECT_TRUE(input->keyReleased(SDLK_SPACE));
    EXPECT_FALSE(input->keyHeld(SDLK_SPACE));
    input->injectKey(SDLK_r, true);
    // One frame does both jobs: it clears the release of the space bar and delivers the injected
    // key.
    frames(1);
    EXPECT_FALSE(input->keyReleased(SDLK_SPACE));
    EXPECT_TRUE(input->keyHeld(SDLK_r));
}

TEST_F(InputTest, AControllersButtonsArriveAsTheKeysTheyStandFor) {
    struct Case {
        Uint8 button;
        SDL_Keycode key;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, SDLK_SPACE},          {SDL_CONTROLLER_BUTTON_B, SDLK_AC_BACK},
        {SDL_CONTROLLER_BUTTON_START, SDLK_PAUSE},      {SDL_CONTROLLER_BUTTON_DPAD_UP, SDLK_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDLK_DOWN},   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDLK_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDLK_RIGHT},
    };
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = c.button;
        input->handleEvent(e);
        EXPECT_TRUE(input->keyPressed(c.key)) << int(c.button);
        e.type = SDL_CONTROLLERBUTTONUP;
        input->handleEvent(e);
        EXPECT_FALSE(input->keyHeld(c.key)) << int(c.button);
        // Clears this button's press and release before the next row.
        frames(1);
    }
    // A button that stands for nothing presses nothing.
    EXPECT_EQ(Input::keyForControllerButton(SDL_CONTROLLER_BUTTON_GUIDE), 0);
}

TEST_F(InputTest, TheLeftStickPushedPastHalfWayPressesAnArrowOnceUntilItComesBack) {
    // Axis values run from -32768 to 32767, so half way is about 16384.
    auto stick = [&](Uint8 axis, int value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = axis;
        e.caxis.value = static_cast<Sint16>(value);
        input->handleEvent(e);
    };
    stick(SDL_CONTROLLER_AXIS_LEFTX, 10000); // not yet half way
    EXPECT_FALSE(input->keyHeld(SDLK_RIGHT));
    stick(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_TRUE(input->keyPressed(SDLK_RIGHT));
    frames(1);
    stick(SDL_CONTROLLER_AXIS_LEFTX, 20000); // still held: no second press
    // The arrow is let go at a lower mark than the one that pressed it. A stick trembling around a
    // single mark would otherwise press again and again.
    stick(SDL_CONTROLLER_AXIS_LEFTX, 12000); // between the two marks: still held
    EXPECT_FALSE(input->keyPressed(SDLK_RIGHT));
    EXPECT_TRUE(input->keyHeld(SDLK_RIGHT));
    stick(SDL_CONTROLLER_AXIS_LEFTX, 2000);
    EXPECT_FALSE(input->keyHeld(SDLK_RIGHT));
    frames(1);
    // Straight across to the other side lets go of one arrow and presses the other; up is -y.
    stick(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    frames(1);
    // No centred event comes in between, so this one event has to release the right arrow and
    // press the left one.
    stick(SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_FALSE(input->keyHeld(SDLK_RIGHT));
    EXPECT_TRUE(input->keyPressed(SDLK_LEFT));
    stick(SDL_CONTROLLER_AXIS_LEFTY, -30000);
    EXPECT_TRUE(input->keyPressed(SDLK_UP));
    // The right stick moves nothing.
    stick(SDL_CONTROLLER_AXIS_RIGHTY, 30000);
    // The same value on the left stick's y axis would hold the down arrow.
    EXPECT_FALSE(input->keyHeld(SDLK_DOWN));
}

} // namespace
