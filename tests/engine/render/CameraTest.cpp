// Camera conversions in headless mode, on the virtual screen: world to screen and back, screen
// point to ray, and the screen's bottom-left origin.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/app/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "support/TestEngine.h"

namespace {

using engine::Camera;
using engine::Screen;

class CameraTest : public testing_support::TestEngine {
protected:
    CameraTest() { Screen::setVirtualSize(1080, 1920); }
    ~CameraTest() override { Screen::setVirtualSize(Screen::DEFAULT_VIRTUAL_WIDTH, Screen::DEFAULT_VIRTUAL_HEIGHT); }

    Camera* makeCamera(const glm::vec3& position, const glm::vec3& target, float fov = 60.0f) {
        engine::Node* node = world().createNode("camera");
        node->setPosition(position);
        node->lookAt(target);
        auto* camera = node->addComponent<Camera>();
        camera->setFieldOfView(fov);
        return camera;
    }

    static float distanceToRay(const engine::Ray& ray, const glm::vec3& p) {
        const glm::vec3 d = p - ray.origin;
        return glm::length(d - ray.direction * glm::dot(d, ray.direction));
    }
};

TEST_F(CameraTest, HeadlessCamerasProjectOntoTheVirtualScreen) {
    Camera* camera = makeCamera({0, 0, -10}, {0, 0, 0});
    EXPECT_EQ(camera->screenSize(), glm::ivec2(1080, 1920));
    Screen::setVirtualSize(720, 1280);
    EXPECT_EQ(camera->screenSize(), glm::ivec2(720, 1280));
    const glm::vec3 centre = camera->worldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 360.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 640.0f, 1e-3f);
}

TEST_F(CameraTest, ScreenPointsHaveTheirOriginAtTheBottomLeft) {
    // Field of view 90: at distance 10 the view spans y from -10 to 10, so y = 5 is three quarters up.
    Camera* camera = makeCamera({0, 0, -10}, {0, 0, 0}, 90.0f);
    const glm::vec3 above = camera->worldToScreenPoint({0, 5, 0});
    EXPECT_NEAR(above.x, 540.0f, 1e-2f);
    EXPECT_NEAR(above.y, 1920.0f * 0.75f, 1e-2f);
    EXPECT_NEAR(above.z, 10.0f, 1e-4f);
    // Seen from -z looking along +z, world -x is on the screen's right (right-handed world).
    const glm::vec3 side = camera->worldToScreenPoint({-5, 0, 0});
    EXPECT_NEAR(side.x, 540.0f + 540.0f * 5.0f / (10.0f * 1080.0f / 1920.0f), 1e-2f);
    // A point behind the camera has a negative depth.
    EXPECT_LT(camera->worldToScreenPoint({0, 0, -20}).z, 0.0f);
}

TEST_F(CameraTest, WorldToScreenAndScreenToRayAgreeBothWays) {
    struct Case {
        glm::vec3 position, target;
        float fov;
        bool orthographic;
    };
    const Case cases[] = {
        {{0, 0, -10}, {0, 0, 0}, 60, false},     {{30, 25, 40}, {0, 8, 0}, 60, false}, // the overview, high and to the side
        {{-64, 50, -77}, {0, 10, 0}, 35, false},                                       // the swing's side view, narrow lens
        {{0, 80, 0.01f}, {0, 0, 0}, 75, false},                                        // almost straight down
        {{5, 5, 5}, {0, 0, 0}, 60, true},
    };
    const glm::vec3 points[] = {{0, 0, 0}, {3, -2, 1}, {-7.5f, 12, 4}, {0.25f, 0.5f, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "camera at " << c.position.x << "," << c.position.y << "," << c.position.z);
        Camera* camera = makeCamera(c.position, c.target, c.fov);
        camera->setOrthographic(c.orthographic);
        camera->setOrthographicSize(12.0f);
        for (const glm::vec3& p : points) {
            const glm::vec3 screen = camera->worldToScreenPoint(p);
            const glm::vec3 back = camera->screenToWorldPoint(screen);
            EXPECT_NEAR(glm::length(back - p), 0.0f, 1e-3f * (1.0f + screen.z));
            const engine::Ray ray = camera->screenPointToRay({screen.x, screen.y});
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            EXPECT_NEAR(distanceToRay(ray, p), 0.0f, 1e-3f * (1.0f + screen.z));
            EXPECT_GT(glm::dot(p - ray.origin, ray.direction), 0.0f) << "the point lies ahead on the ray";
            // And the other way round: a point along the ray lands on the same pixel (to a
            // twentieth of a pixel: float matrices 100 units from the origin).
            const glm::vec3 along = camera->worldToScreenPoint(ray.point(25.0f));
            EXPECT_NEAR(along.x, screen.x, 0.05f);
            EXPECT_NEAR(along.y, screen.y, 0.05f);
        }
        camera->node()->destroy();
        frames(1);
    }
}

TEST_F(CameraTest, RayThroughTheScreenCentreIsTheViewDirection) {
    Camera* camera = makeCamera({10, 20, 30}, {0, 2, 0});
    const engine::Ray ray = camera->screenPointToRay({540, 960});
    EXPECT_NEAR(glm::length(ray.direction - glm::normalize(glm::vec3(0, 2, 0) - glm::vec3(10, 20, 30))), 0.0f, 1e-5f);
    // It starts on the near plane.
    EXPECT_NEAR(glm::length(ray.origin - glm::vec3(10, 20, 30)), camera->nearClip(), 1e-4f);
}

TEST_F(CameraTest, MainCameraIsTheFirstMarkedMainThenTheFirstEnabled) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = makeCamera({0, 0, -10}, {0, 0, 0});
    Camera* second = makeCamera({0, 0, 10}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), first);
    second->setMain(true);
    EXPECT_EQ(Camera::main(), second);
    second->node()->setActive(false);
    EXPECT_EQ(Camera::main(), first);
    first->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, BadLensSettingsAreRefusedAndLogged) {
    Camera* camera = makeCamera({0, 0, -10}, {0, 0, 0});
    engine::LogCapture log;
    camera->setFieldOfView(0.0f);
    camera->setFieldOfView(180.0f);
    camera->setClipPlanes(5.0f, 1.0f);
    EXPECT_EQ(camera->fieldOfView(), 60.0f);
    EXPECT_EQ(camera->nearClip(), 0.3f);
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(CameraTest, AShakeTurnsOnlyThePictureAndZeroIsExactlyNoShake) {
    Camera* camera = makeCamera({3, 4, -10}, {0, 0, 0}, 40.0f);
    const glm::vec3 point(1, 2, 3);
    EXPECT_EQ(camera->drawViewMatrix(), camera->viewMatrix());
    const glm::mat4 placed = camera->viewMatrix();
    const glm::vec3 screen = camera->worldToScreenPoint(point);
    const engine::Ray ray = camera->screenPointToRay({200, 300});
    const glm::vec3 position = camera->node()->position();

    camera->setShake({0.8f, -0.5f, 0.3f});
    const glm::vec4 drawn = camera->projectionMatrix() * camera->drawViewMatrix() * glm::vec4(point, 1.0f);
    const glm::vec4 plain = camera->projectionMatrix() * placed * glm::vec4(point, 1.0f);
    // The picture moves, by a small fraction of the screen for under a degree...
    const float moved = glm::length(glm::vec2(drawn) / drawn.w - glm::vec2(plain) / plain.w);
    EXPECT_GT(moved, 0.005f);
    EXPECT_LT(moved, 0.1f);
    // ...about the eye: the camera's place is where the picture is seen from.
    EXPECT_NEAR(glm::length(glm::vec3(glm::inverse(camera->drawViewMatrix())[3]) - position), 0.0f, 1e-4f);
    // Everything the game asks of the camera stays with its placement.
    EXPECT_EQ(camera->viewMatrix(), placed);
    EXPECT_EQ(camera->worldToScreenPoint(point), screen);
    EXPECT_EQ(camera->screenPointToRay({200, 300}).origin, ray.origin);
    EXPECT_EQ(camera->screenPointToRay({200, 300}).direction, ray.direction);
    EXPECT_EQ(camera->node()->position(), position);

    camera->setShake(glm::vec3(0.0f));
    EXPECT_EQ(camera->drawViewMatrix(), placed);
}

} // namespace
