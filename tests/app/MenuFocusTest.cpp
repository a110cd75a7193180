// Where an arrow key takes the menu focus: the nearest control ahead in that direction, a control
// straight ahead before a nearer one off to the side.
#include "app/MenuFocus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MenuFocusTest, AnArrowGoesToTheNearestControlAheadInItsDirection) {
    // A start screen's shape: a row of three, a wide button below, one alone at the top right.
    const std::vector<glm::vec2> points = {{200, 600}, {540, 600}, {880, 600}, {540, 300}, {950, 1800}};
    struct Case {
        glm::vec2 from, direction;
        int expected;
    };
    const Case cases[] = {
        {{540, 600}, {1, 0}, 2},   // right along the row
        {{540, 600}, {-1, 0}, 0},  // left along the row
        {{200, 600}, {0, -1}, 3},  // down from the row's left end: the wide button
        {{540, 300}, {0, 1}, 1},   // up from it: the middle of the row, not its ends
        {{880, 600}, {0, 1}, 4},   // up from the right end: the lone top one
        {{880, 600}, {1, 0}, -1},  // nothing further right
        {{540, 300}, {0, -1}, -1}, // nothing below the bottom one
        {{950, 1800}, {0, 1}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuFocus::nearestInDirection(points, c.from, c.direction), c.expected)
            << c.from.x << "," << c.from.y << " towards " << c.direction.x << "," << c.direction.y;
}

} // namespace
