// The default window: the largest portrait 9:16 window that fits the display's usable area with
// room for its frame.
#include "engine/app/Window.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFitTest, TheWindowFitsTheUsableAreaInPortraitAtNineBySixteen) {
    struct Case {
        int usableW, usableH;
        glm::ivec2 fitted;
    };
    const Case cases[] = {
        {1920, 1050, {531, 944}}, // a full-HD desktop under a panel: the height limits
        {1366, 740, {369, 656}},  // a 768-pixel laptop screen: no longer taller than the screen
        {1280, 1024, {513, 912}},  {3840, 2100, {1062, 1888}},
        {1080, 1920, {972, 1728}},                      // a portrait display: the width limits
        {400, 1920, {360, 640}},   {10, 10, {90, 160}}, // never below the smallest window
    };
    for (const Case& c : cases) {
        const glm::ivec2 fitted = engine::Window::fitSize(c.usableW, c.usableH);
        EXPECT_EQ(fitted, c.fitted) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(fitted.x * 16, fitted.y * 9);
        if (c.usableW >= 90 && c.usableH >= 160) {
            EXPECT_LE(fitted.x, c.usableW);
            EXPECT_LE(fitted.y, c.usableH);
        }
    }
}

TEST(WindowFitTest, ARememberedSizeTooLargeForThisDisplayShrinksKeepingItsShape) {
    struct Case {
        glm::ivec2 size;
        int usableW, usableH;
        glm::ivec2 expected;
    };
    const Case cases[] = {
        {{600, 1000}, 1920, 1050, {600, 1000}}, // fits: kept as it is, not fitted again
        {{1080, 1920}, 1366, 740, {374, 666}},  // from a large display onto a laptop's
        {{1000, 600}, 800, 1000, {720, 432}},   // the width limits
        {{20000, 20000}, 100, 100, {90, 160}},  // never below the smallest window
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::Window::shrinkToFit(c.size, c.usableW, c.usableH), c.expected)
            << c.size.x << "x" << c.size.y << " on " << c.usableW << "x" << c.usableH;
}

} // namespace
