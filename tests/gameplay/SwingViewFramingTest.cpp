// The field of view a building is shown with: the swing view's share of the screen it gives
// small, big and tall buildings, and the cases it cannot frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "gameplay/SwingViewFraming.h"

namespace {

// A portrait phone screen.
constexpr float ASPECT = 1080.0f / 1920.0f;

struct Building {
    std::vector<glm::vec3> boxes;
    glm::vec3 half;
};

// Every voxel of a block of size n, centred as the level build centres a model.
Building block(glm::ivec3 n) {
    Building b;
    for (int y = 0; y < n.y; ++y)
        for (int z = 0; z < n.z; ++z)
            for (int x = 0; x < n.x; ++x) b.boxes.emplace_back(x, y, z);
    b.half = glm::vec3(n) * 0.5f;
    return b;
}

// The swing view (yaw 230°, pitch 30°, distance 100) around a body standing on the ground with
// its centre at half its height, looking at the body's centre.
glm::mat4 swingView(const Building& b) {
    const glm::vec3 body(0.0f, b.half.y, 0.0f);
    const float yaw = glm::radians(230.0f), pitch = glm::radians(30.0f);
    const glm::vec3 eye = body + 100.0f * glm::vec3(std::cos(pitch) * std::sin(yaw), std::sin(pitch),
                                                    std::cos(pitch) * std::cos(yaw));
    return glm::lookAt(eye, body, glm::vec3(0, 1, 0)) * glm::translate(glm::mat4(1.0f), body);
}

struct Shown {
    float fov;
    glm::vec2 share;
};

Shown show(const SwingViewFraming& framing, const Building& b) {
    const glm::mat4 view = swingView(b);
    const float fov = framing.fieldOfView(b.boxes, -b.half, view, ASPECT);
    return {fov, SwingViewFraming::screenShare(b.boxes, -b.half, view, ASPECT, fov)};
}

TEST(SwingViewFraming, ASmallBuildingSpansItsShareAndBiggerOnesMore) {
    const SwingViewFraming framing;
    // The first hut, a cottage, a temple, a keep: growing footprints, none too tall.
    const glm::ivec3 sizes[] = {{7, 7, 7}, {13, 12, 10}, {27, 22, 15}, {29, 28, 29}};
    float lastShare = 0.0f;
    for (const glm::ivec3& n : sizes) {
        SCOPED_TRACE(std::to_string(n.x) + "x" + std::to_string(n.y) + "x" + std::to_string(n.z));
        const Building b = block(n);
        const Shown s = show(framing, b);
        const glm::vec2 widest = SwingViewFraming::screenShare(b.boxes, -b.half, swingView(b), ASPECT,
                                                               framing.widestFieldOfView);
        EXPECT_LE(s.fov, framing.widestFieldOfView);
        EXPECT_GE(s.fov, framing.narrowestFieldOfView);
        // Its given share: the base share plus the growth of what the widest view shows.
        EXPECT_NEAR(s.share.x, std::min(framing.widestShare, framing.baseShare + framing.shareGrowth * widest.x), 1e-3f);
        EXPECT_GE(s.share.x, 0.42f);
        EXPECT_GT(s.share.x, lastShare) << "a bigger building fills more of the screen";
        EXPECT_LE(s.share.y, framing.heightShare + 1e-3f) << "room above it for the hammer";
        lastShare = s.share.x;
    }
}

TEST(SwingViewFraming, ATallBuildingIsFramedByItsHeight) {
    const SwingViewFraming framing;
    const Building b = block({6, 50, 6});
    const Shown s = show(framing, b);
    EXPECT_NEAR(s.share.y, framing.heightShare, 1e-3f);
    EXPECT_LT(s.share.x, framing.baseShare);
}

TEST(SwingViewFraming, TheViewIsNeverWidenedNorNarrowedPastItsBounds) {
    const SwingViewFraming framing;
    struct Case {
        const char* what;
        Building building;
        float fov;
    };
    const Case cases[] = {
        // Already wider than the screen at the widest view: it keeps it.
        {"a fortress", block({73, 51, 73}), framing.widestFieldOfView},
        // One box would need a telescope: the narrowest view.
        {"a single box", block({1, 1, 1}), framing.narrowestFieldOfView},
        {"no box at all", Building{{}, glm::vec3(0.0f)}, framing.widestFieldOfView},
        // The camera stands inside it: nothing to frame.
        {"a building around the camera", block({240, 4, 240}), framing.widestFieldOfView},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(show(framing, c.building).fov, c.fov, 1e-3f);
    }
}

TEST(SwingViewFraming, ABuildingTurnedOnTheSpotIsFramedByWhatTheCameraSees) {
    // A long wall seen end on is narrow, seen side on wide: turned by 90°, it gets another view.
    const SwingViewFraming framing;
    const Building wall = block({30, 6, 3});
    const glm::mat4 view = swingView(wall);
    const glm::mat4 turned = view * glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0));
    const float a = framing.fieldOfView(wall.boxes, -wall.half, view, ASPECT);
    const float b = framing.fieldOfView(wall.boxes, -wall.half, turned, ASPECT);
    EXPECT_GT(std::abs(a - b), 1.0f);
    EXPECT_GE(SwingViewFraming::screenShare(wall.boxes, -wall.half, turned, ASPECT, b).x, framing.baseShare - 1e-3f);
}

} // namespace
