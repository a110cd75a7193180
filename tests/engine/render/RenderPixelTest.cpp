// The renderer's real pixels, through Mesa's software OpenGL: under Xvfb when there is a display,
// otherwise through SDL's offscreen driver. Skipped when neither gives an OpenGL 3.3 context.
// The scene is a lit base slab with a box on it and the sun from above and to one side; the
// checks look at the screenshot's PNG for the sky, the lit base and the box's shadow.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/app/Window.h"
#include "engine/log/Log.h"
#include "engine/render/BillboardRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/VoxelGridRenderer.h"
#include "engine/res/ImageAsset.h"
#include "engine/res/ResourceSystem.h"

#include "PixelCheck.h"
#include "engine/scene/Node.h"

namespace {

using namespace engine;

using pixel_check::outputFile;
using pixel_check::Picture;
using pixel_check::Rgb;

class RenderPixelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pixel_check::chooseVideoDriver(); }

    // Opens a 270 × 480 window with a renderer; false when there is no usable GL.
    bool open(const RenderOptions& options = {}, int64_t frameLimit = -1,
              std::optional<std::filesystem::path> resources = std::nullopt) {
        EngineConfig config;
        config.windowWidth = 270;
        config.windowHeight = 480;
        config.frames = frameLimit;
        config.seed = 1;
        _engine = std::make_unique<Engine>(config);
        {
            LogCapture quiet;
            if (!_engine->openWindow()) return false;
            // The renderer with its effects pass, and the resources when the test has some.
            EngineSetup setup = EngineSetup::none();
            setup.resources = std::move(resources);
            setup.render = options;
            renderer = addStandardSystems(*_engine, setup).renderer;
            _engine->frame(1.0f / 60.0f);
        }
        return renderer->ready();
    }

    World& world() { return _engine->world(); }
    Engine& engine() { return *_engine; }

    // The base's top is at y = 0; a 2 × 2 × 2 box stands on its centre; the sun shines down
    // at 45° towards +x, so the box's shadow lies on the base between x = 1 and x = 3.
    void buildScene() {
        Node* base = world().createNode("base");
        base->setPosition({0, -0.5f, 0});
        base->addComponent<MeshRenderer>(std::make_shared<const Mesh>(Mesh::slab({10, 1, 10}, 0.15f)),
                                         Material::colored({0.62f, 0.66f, 0.58f, 1}));
        Node* box = world().createNode("box");
        box->setPosition({0, 1, 0});
        box->setLocalScale({2, 2, 2});
        box->addComponent<MeshRenderer>(Mesh::builtin("box"), Material::colored({0.85f, 0.30f, 0.25f, 1}));
        Node* eye = world().createNode("camera");
        eye->setPosition({0, 6, -14});
        eye->lookAt({0, 0.5f, 0});
        camera = eye->addComponent<Camera>();
        camera->setFieldOfView(50.0f);
        renderer->lighting().sunDirection = {1, -1, 0};
    }

    Picture screenshot(const std::string& name) {
        const std::string file = outputFile(name);
        std::filesystem::remove(file);
        bool written = false;
        renderer->saveScreenshot(file, [&](bool ok) { written = ok; });
        engine().frame(1.0f / 60.0f);
        EXPECT_TRUE(written) << file;
        return Picture(file);
    }

    glm::vec2 screenOf(const glm::vec3& world) const { return glm::vec2(camera->worldToScreenPoint(world)); }

    std::unique_ptr<Engine> _engine;
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
};

TEST_F(RenderPixelTest, ALitBaseWithABoxShowsSkyLightAndShadow) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context (no display and no offscreen driver)";
    buildScene();
    Picture picture = screenshot("lit-base-and-box.png");
    ASSERT_TRUE(picture.valid());
    EXPECT_EQ(picture.width(), 270);
    EXPECT_EQ(picture.height(), 480);

    const Rgb sky = picture.at({135, 476});
    EXPECT_GT(sky.b, sky.r + 25) << "sky at the top is blue";
    EXPECT_GT(sky.b, 180);

    const Rgb lit = picture.at(screenOf({-3, 0, 0}));
    const Rgb litNearShadow = picture.at(screenOf({2, 0, -3}));
    const Rgb shadow = picture.at(screenOf({2, 0, 0}));
    const Rgb box = picture.at(screenOf({-0.2f, 1.6f, -1}));
    // The base is its own grey-green in light and in shade.
    EXPECT_GT(lit.g, lit.b);
    EXPECT_GT(lit.luminance(), 120);
    EXPECT_NEAR(litNearShadow.luminance(), lit.luminance(), 20) << "beside the shadow the base is lit";
    EXPECT_LT(shadow.luminance(), 0.75f * lit.luminance()) << "behind the box, away from the sun, lies its shadow";
    EXPECT_GT(shadow.luminance(), 25) << "ambient light keeps the shadow from going black";
    EXPECT_GT(box.r, box.g + 40) << "the box is red";
}

TEST_F(RenderPixelTest, DrawCallsFollowMeshMaterialPairsNotObjects) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    buildScene();
    // A small building in one chunk: one mesh.
    auto* grid = world().createNode("building")->addComponent<VoxelGridRenderer>();
    grid->setMaterial(0, Material::colored({0.8f, 0.5f, 0.3f, 1}));
    for (int y = 0; y < 4; ++y)
        for (int z = 0; z < 4; ++z)
            for (int x = 0; x < 4; ++x) grid->setCell({x, y + 3, z});
    auto boxMaterial = Material::colored({0.3f, 0.5f, 0.8f, 1});
    auto addLooseBoxes = [&](int count) {
        for (int i = 0; i < count; ++i) {
            Node* n = world().createNode("loose");
            n->setPosition({-2.0f + 0.2f * static_cast<float>(i % 20), 0.1f, -2.0f + 0.2f * static_cast<float>(i / 20)});
            n->setLocalScale(glm::vec3(0.15f));
            n->addComponent<MeshRenderer>(Mesh::builtin("box"), boxMaterial);
        }
    };
    addLooseBoxes(10);
    engine().frame(1.0f / 60.0f);
    const RenderStats few = renderer->lastFrameStats();
    addLooseBoxes(190);
    engine().frame(1.0f / 60.0f);
    const RenderStats many = renderer->lastFrameStats();
    EXPECT_EQ(many.drawCalls, few.drawCalls);
    EXPECT_EQ(many.instances, few.instances + 190);
    // Sky; base, red box, blue boxes, building. Into the shadow map: base, building and the
    // boxes of both colours together (they share the box's shadow stand-in).
    EXPECT_EQ(many.drawCalls, 1 + 4 + 3);
    EXPECT_EQ(many.shadowDrawCalls, 3);
    // The loose boxes cast shadows through the 8-corner stand-in, not the 24-vertex box.
    EXPECT_LT(many.vertices, 200 * (24 + 8) + 10000);
}

TEST_F(RenderPixelTest, TheShadowMapIsKeptWhileNothingMovesAndRedrawnWhenSomethingDoes) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    buildScene();
    engine().frame(1.0f / 60.0f);
    // A frame that must be drawn (the sky changes) while no caster moves.
    camera->skyTop = {0.2f, 0.4f, 0.9f};
    engine().frame(1.0f / 60.0f);
    EXPECT_FALSE(renderer->lastFrameStats().sceneReused);
    EXPECT_TRUE(renderer->lastFrameStats().shadowMapReused);
    EXPECT_EQ(renderer->lastFrameStats().shadowDrawCalls, 0);
    // The box moves towards -x: its shadow goes with it.
    world().findRoot("box")->setPosition({-2.5f, 1, 0});
    Picture picture = screenshot("box-moved.png");
    EXPECT_FALSE(renderer->lastFrameStats().shadowMapReused);
    EXPECT_GT(renderer->lastFrameStats().shadowDrawCalls, 0);
    ASSERT_TRUE(picture.valid());
    const float lit = picture.at(screenOf({-3, 0, -3})).luminance();
    EXPECT_NEAR(picture.at(screenOf({2, 0, 0})).luminance(), lit, 20) << "where the shadow was is lit now";
    EXPECT_LT(picture.at(screenOf({-0.5f, 0, 0})).luminance(), 0.75f * lit) << "the shadow lies beside the box";
}

std::shared_ptr<ImageAsset> plainImage(uint8_t r, uint8_t g, uint8_t b) {
    auto image = std::make_shared<ImageAsset>();
    image->width = 4;
    image->height = 4;
    for (int i = 0; i < 16; ++i) image->pixels.insert(image->pixels.end(), {r, g, b, 255});
    return image;
}

TEST_F(RenderPixelTest, MergedVoxelFacesDrawThePictureOfTheFacesApartWithoutCracks) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    // A walled yard with towers, battlements, windows, a key box and a few hidden boxes, across
    // chunk borders, every box in a shade of its own: quads of many sizes meet along edges and
    // around corners. Magenta behind it shows any crack between them.
    Node* eye = world().createNode("camera");
    eye->setPosition({-22, 20, -30});
    eye->lookAt({3, 4, 3});
    camera = eye->addComponent<Camera>();
    camera->setFieldOfView(45.0f);
    camera->setBackground(Camera::Background::Color);
    camera->backgroundColor = {1, 0, 1};
    renderer->lighting().sunDirection = {0.6f, -1, 0.4f};
    auto* grid = world().createNode("building")->addComponent<VoxelGridRenderer>();
    grid->setMaterial(0, Material::colored({0.70f, 0.68f, 0.62f, 1}));
    grid->setMaterial(1, Material::colored({1.0f, 0.8f, 0.2f, 1}, 0.6f));
    auto shade = [](int x, int y, int z) {
        uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                     static_cast<uint32_t>(z) * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        const auto c = static_cast<uint8_t>(214 + h % 42u);
        return glm::u8vec4(c, c, c, 255);
    };
    for (int y = 0; y < 9; ++y)
        for (int z = -5; z <= 12; ++z)
            for (int x = -5; x <= 12; ++x) {
                const bool edge = x == -5 || x == 12 || z == -5 || z == 12;
                const bool tower = (x < -2 || x > 9) && (z < -2 || z > 9);
                const bool battlement = y == 6 && (x + z) % 2 == 0;
                const bool window = y >= 2 && y <= 3 && (x % 4 == 1 || z % 4 == 1);
                if ((tower && y < 9) || (edge && (y < 6 || battlement) && !window) || y == 0)
                    grid->setCell({x, y, z}, 0, shade(x, y, z));
            }
    grid->setCell({3, 6, -5}, 1, {255, 210, 60, 255});
    for (const glm::ivec3& hidden : {glm::ivec3(7, 4, -5), glm::ivec3(-5, 1, 4), glm::ivec3(8, 0, 8)})
        grid->setCellVisible(hidden, false);

    Picture merged = screenshot("voxels-merged.png");
    const size_t quads = grid->quadCount();
    grid->setMergeFaces(false);
    Picture apart = screenshot("voxels-apart.png");
    ASSERT_TRUE(merged.valid() && apart.valid());
    EXPECT_LT(quads * 3, grid->faceCount()) << "the faces merge";

    auto isBackground = [](const Rgb& p) { return p.r > 250 && p.g < 5 && p.b > 250; };
    int building = 0, cracks = 0, grown = 0, different = 0;
    double sumMerged = 0, sumApart = 0;
    for (int y = 0; y < apart.height(); ++y)
        for (int x = 0; x < apart.width(); ++x) {
            const Rgb a = apart.pixel(x, y), m = merged.pixel(x, y);
            if (isBackground(a)) {
                grown += isBackground(m) ? 0 : 1;
                continue;
            }
            ++building;
            if (isBackground(m)) {
                ++cracks;
                continue;
            }
            const float d = std::max({std::abs(a.r - m.r), std::abs(a.g - m.g), std::abs(a.b - m.b)});
            if (d > 24) ++different;
            sumMerged += m.luminance();
            sumApart += a.luminance();
        }
    ASSERT_GT(building, apart.width() * apart.height() / 5) << "the building fills the view";
    EXPECT_EQ(cracks, 0) << "no background shows between merged quads";
    // The quads reach a hair past their edges: now and then a pixel on the outline is covered.
    EXPECT_LT(grown, building / 500) << grown << " pixels around the outline";
    // Only where a pixel lies on the line between two boxes can it fall to the other box.
    EXPECT_LT(different, building / 200) << different << " of " << building << " pixels differ";
    EXPECT_NEAR(sumMerged / building, sumApart / building, 0.5);
}

TEST_F(RenderPixelTest, TexturesComeFromImagesInMemoryOrFromResourcesOnceLoaded) {
    const auto root = std::filesystem::temp_directory_path() / ("vh-textures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "img");
    ASSERT_TRUE(Renderer::writePng(*plainImage(40, 220, 60), (root / "img" / "green.png").string()));
    if (!open({}, -1, root)) GTEST_SKIP() << "no OpenGL 3.3 context";
    buildScene();
    Node* box = world().findRoot("box");
    auto* boxRenderer = box->getComponent<MeshRenderer>();
    const glm::vec2 face = screenOf({-0.2f, 1.6f, -1});

    auto blue = std::make_shared<Material>();
    blue->image = plainImage(30, 60, 230);
    boxRenderer->setMaterial(blue);
    Rgb seen = screenshot("texture-in-memory.png").at(face);
    EXPECT_GT(seen.b, seen.r + 40) << "the image in memory tints the box blue";

    auto green = std::make_shared<Material>();
    green->texture = "img/green";
    boxRenderer->setMaterial(green);
    seen = screenshot("texture-loading.png").at(face);
    // Until its image has loaded (a later frame) the material shows its plain white.
    EXPECT_NEAR(seen.r, seen.g, 25);
    EXPECT_NEAR(seen.g, seen.b, 30);
    for (int i = 0; i < 200 && !(seen.g > seen.r + 40); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        seen = screenshot("texture-loaded.png").at(face);
    }
    EXPECT_GT(seen.g, seen.r + 40) << "the loaded image tints the box green";
    std::filesystem::remove_all(root);
}

// Submits a fixed list of its own, made by hand: no node, no component, no camera object.
class FixedSource : public DrawSource {
public:
    explicit FixedSource(std::function<void(DrawList&)> fill) : _fill(std::move(fill)) {}
    void submit(DrawList& list) override { _fill(list); }

private:
    std::function<void(DrawList&)> _fill;
};

TEST_F(RenderPixelTest, TheRendererDrawsTheItemsItsSourceSubmitsWithoutAnyScene) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    const glm::ivec2 screen(270, 480);
    CameraView view;
    view.position = {0, 6, -14};
    view.forward = glm::normalize(glm::vec3(0, 0.5f, 0) - view.position);
    view.view = glm::lookAt(view.position, glm::vec3(0, 0.5f, 0), glm::vec3(0, 1, 0));
    view.placement = view.view;
    view.projection = glm::perspective(glm::radians(50.0f), 270.0f / 480.0f, 0.3f, 1000.0f);
    view.screenSize = screen;
    view.fieldOfView = 50.0f;
    view.background = CameraBackground::Color;
    view.backgroundColor = {1, 0, 1};
    auto screenOf = [&](const glm::vec3& p) {
        const glm::vec4 clip = view.projection * view.view * glm::vec4(p, 1.0f);
        return (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(screen);
    };
    auto at = [](const glm::vec3& position, float scale) {
        return glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale));
    };

    // A base that throws no shadow, a red box that does, and a box that only throws one.
    const auto base = std::make_shared<const Mesh>(Mesh::slab({10, 1, 10}, 0.15f));
    const auto box = Mesh::builtin("box");
    const auto grey = Material::colored({0.62f, 0.66f, 0.58f, 1});
    const auto red = Material::colored({0.85f, 0.30f, 0.25f, 1});
    renderer->lighting().sunDirection = {0, -1, 0};
    int submitted = 0;
    renderer->setSource(std::make_unique<FixedSource>([&](DrawList& list) {
        ++submitted;
        list.hasCamera = true;
        list.camera = view;
        list.meshes.push_back({base.get(), grey.get(), nullptr, at({0, -0.5f, 0}, 1), glm::vec4(1), base->bounds()});
        list.meshes.push_back({box.get(), red.get(), box.get(), at({-2.5f, 1, 0}, 2), glm::vec4(1), box->bounds()});
        list.meshes.push_back({nullptr, nullptr, box.get(), at({2.5f, 3, 0}, 2), glm::vec4(1), box->bounds()});
    }));
    Picture picture = screenshot("fixed-source.png");
    ASSERT_TRUE(picture.valid());
    EXPECT_GT(submitted, 0);

    const Rgb drawn = picture.at(screenOf({-2.5f, 1.2f, -1}));
    EXPECT_GT(drawn.r, drawn.g + 40) << "the red box is drawn where its transform puts it";
    // Through where the shadow-only box hangs the view reaches past the base, to the background.
    const Rgb unseen = picture.at(screenOf({2.5f, 3, -1}));
    EXPECT_GT(unseen.r, 250);
    EXPECT_LT(unseen.g, 5);
    EXPECT_GT(unseen.b, 250);
    const Rgb lit = picture.at(screenOf({2.5f, 0, -3.5f}));
    const Rgb shaded = picture.at(screenOf({2.5f, 0, 0}));
    EXPECT_LT(shaded.luminance(), 0.75f * lit.luminance()) << "the shadow-only box still shadows the base below it";
    const RenderStats& stats = renderer->lastFrameStats();
    EXPECT_EQ(stats.instances, 2) << "the base and the red box";
    EXPECT_EQ(stats.shadowCasters, 2) << "the red box and the shadow-only one";
}

// Fills a rectangle of the screen with one colour, and notes what it was given.
class SquarePass : public RenderPass {
public:
    SquarePass(int queue, glm::vec3 color, std::vector<int>& order) : _queue(queue), _color(color), _order(order) {}
    int queue() const override { return _queue; }
    void render(const RenderContext& context) override {
        _order.push_back(_queue);
        if (context.camera) {
            seenCamera = true;
            eye = context.camera->position;
            view = context.camera->view;
        }
        screen = context.screenSize;
        hadShadows = context.shadowTexture != 0;
        glEnable(GL_SCISSOR_TEST);
        glScissor(10, 10, 40, 40);
        glClearColor(_color.r, _color.g, _color.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    bool seenCamera = false;
    glm::vec3 eye{0.0f};
    glm::mat4 view{0.0f};
    glm::ivec2 screen{0};
    bool hadShadows = false;

private:
    int _queue;
    glm::vec3 _color;
    std::vector<int>& _order;
};

TEST_F(RenderPixelTest, PassesRunAfterTheSceneInQueueOrderAndShowInTheScreenshot) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    buildScene();
    std::vector<int> order;
    SquarePass overlay(RenderPass::QUEUE_OVERLAY, {1, 0, 1}, order);
    SquarePass transparent(RenderPass::QUEUE_TRANSPARENT, {0, 1, 0}, order);
    renderer->addPass(&overlay);
    renderer->addPass(&transparent);
    Picture picture = screenshot("passes.png");
    ASSERT_TRUE(picture.valid());
    EXPECT_EQ(order, (std::vector<int>{RenderPass::QUEUE_TRANSPARENT, RenderPass::QUEUE_OVERLAY}));
    ASSERT_TRUE(overlay.seenCamera) << "the passes see the scene's camera";
    EXPECT_EQ(overlay.eye, camera->node()->position());
    EXPECT_EQ(overlay.view, camera->viewMatrix());
    EXPECT_EQ(overlay.screen, glm::ivec2(270, 480));
    EXPECT_TRUE(overlay.hadShadows);
    // The overlay came last, over the scene: its magenta is what the screenshot shows.
    const Rgb square = picture.at({30, 30});
    EXPECT_GT(square.r, 250);
    EXPECT_LT(square.g, 5);
    EXPECT_GT(square.b, 250);
    renderer->removePass(&overlay);
    renderer->removePass(&transparent);
    engine().frame(1.0f / 60.0f);
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(RenderPixelTest, AScheduledScreenshotIsWrittenAfterItsGameTimeAndQuits) {
    RenderOptions options;
    options.screenshotPath = outputFile("scheduled.png");
    options.screenshotAfter = 0.25f;
    std::filesystem::remove(options.screenshotPath);
    // A small scene draws in a fraction of a millisecond on a fast machine, so the frame limit is
    // only a backstop far beyond the 0.25 s of game time the screenshot waits for.
    if (!open(options, 1'000'000)) GTEST_SKIP() << "no OpenGL 3.3 context";
    buildScene();
    EXPECT_FALSE(std::filesystem::exists(options.screenshotPath)) << "not before its time";
    EXPECT_EQ(engine().run(), 0);
    EXPECT_TRUE(engine().quitting()) << "it quit instead of running out its frames";
    Picture picture(options.screenshotPath);
    ASSERT_TRUE(picture.valid());
    EXPECT_GT(picture.at(screenOf({-3, 0, 0})).luminance(), 120);
}

TEST_F(RenderPixelTest, AResizedWindowIsDrawnAndProjectedAtItsNewSize) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    buildScene();
    SDL_SetWindowSize(engine().window()->sdlWindow(), 320, 400);
    engine().frame(1.0f / 60.0f);
    if (engine().window()->width() != 320) GTEST_SKIP() << "this video driver does not resize windows";
    EXPECT_EQ(camera->screenSize(), glm::ivec2(320, 400));
    Picture picture = screenshot("resized.png");
    ASSERT_TRUE(picture.valid());
    EXPECT_EQ(picture.width(), 320);
    EXPECT_EQ(picture.height(), 400);
    // The projection follows the new aspect: the lit base and the shadow are where the camera says.
    EXPECT_LT(picture.at(screenOf({2, 0, 0})).luminance(), 0.75f * picture.at(screenOf({-3, 0, 0})).luminance());
    const Rgb box = picture.at(screenOf({-0.2f, 1.6f, -1}));
    EXPECT_GT(box.r, box.g + 40);
}

TEST_F(RenderPixelTest, AScreenshotToAnUnwritablePlaceFailsAndSaysSo) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    LogCapture log;
    bool result = true;
    renderer->saveScreenshot("/nonexistent-folder/shot.png", [&](bool ok) { result = ok; });
    engine().frame(1.0f / 60.0f);
    EXPECT_FALSE(result);
    EXPECT_TRUE(log.contains("/nonexistent-folder/shot.png"));
}

} // namespace

namespace {

using namespace engine;
using pixel_check::Picture;

bool samePixels(const Picture& a, const Picture& b) {
    if (!a.valid() || !b.valid() || a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const auto p = a.pixel(x, y), q = b.pixel(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
        }
    return true;
}

class RestPixelTest : public RenderPixelTest {};

TEST_F(RestPixelTest, ASceneAtRestIsShownFromItsKeptPictureExactlyAsDrawn) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    buildScene();
    Picture drawn = screenshot("rest-drawn.png");
    EXPECT_FALSE(renderer->lastFrameStats().sceneReused);
    // Unchanged: drawn once more, into the kept picture, which is then shown.
    Picture kept = screenshot("rest-kept.png");
    EXPECT_FALSE(renderer->lastFrameStats().sceneReused);
    Picture reused = screenshot("rest-reused.png");
    EXPECT_TRUE(renderer->lastFrameStats().sceneReused);
    EXPECT_GT(renderer->lastFrameStats().drawCalls, 0) << "the counts are those of the picture shown";
    EXPECT_TRUE(samePixels(drawn, kept));
    EXPECT_TRUE(samePixels(drawn, reused));
    // Nothing changes and nobody asks for a picture: the frame is neither drawn nor swapped.
    engine().frame(1.0f / 60.0f);
    EXPECT_FALSE(engine().lastFrameDrawn());
    // The box moves: the scene is drawn again, and shows it.
    world().findRoot("box")->setPosition({-2.5f, 1, 0});
    Picture moved = screenshot("rest-moved.png");
    EXPECT_FALSE(renderer->lastFrameStats().sceneReused);
    EXPECT_FALSE(samePixels(drawn, moved));
}

TEST_F(RestPixelTest, WarmingUpBeforeTheFirstFrameLeavesNoTraceInThePicture) {
    if (!open({}, 1)) GTEST_SKIP() << "no OpenGL 3.3 context";
    buildScene();
    Picture before = screenshot("warm-before.png");
    // run() warms every program up, then draws its one frame.
    const std::string file = pixel_check::outputFile("warm-after.png");
    std::filesystem::remove(file);
    renderer->saveScreenshot(file);
    EXPECT_EQ(engine().run(), 0);
    EXPECT_NE(engine().system<BillboardRenderer>(), nullptr) << "the effects pass is ready before any effect";
    Picture after(file);
    EXPECT_TRUE(samePixels(before, after));
}

TEST_F(RestPixelTest, EveryChangeToWhatIsDrawnEndsTheRest) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    buildScene();
    Node* box = world().findRoot("box");
    auto material = Material::colored({0.2f, 0.8f, 0.3f, 1});
    auto mesh = std::make_shared<Mesh>(Mesh::box());
    Node* other = world().createNode("other");
    other->setPosition({2.5f, 0.5f, -1});
    other->addComponent<MeshRenderer>(mesh, material);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a node moves",
         [&] {
             box->setPosition({0.5f, 1, 0});
         }},
        {"a node turns", [&] { box->setRotation(glm::quat(glm::vec3(0, 0.3f, 0))); }},
        {"a node grows",
         [&] {
             box->setLocalScale({2, 2.5f, 2});
         }},
        {"a node is hidden", [&] { other->setActive(false); }},
        {"a node is shown", [&] { other->setActive(true); }},
        {"a renderer is tinted",
         [&] {
             other->getComponent<MeshRenderer>()->setTint({1, 0.5f, 0.5f, 1});
         }},
        {"a material changes colour",
         [&] {
             material->color = {0.9f, 0.9f, 0.2f, 1};
         }},
        {"a mesh changes", [&] { mesh->setData(Mesh::sphere(0.5f).vertices(), Mesh::sphere(0.5f).indices()); }},
        {"the camera moves",
         [&] {
             camera->node()->setPosition({0.5f, 6, -14});
         }},
        {"the camera zooms", [&] { camera->setFieldOfView(45.0f); }},
        {"the sky changes",
         [&] {
             camera->skyHorizon = {0.9f, 0.8f, 0.7f};
         }},
        {"the sun turns",
         [&] {
             renderer->lighting().sunDirection = {0.8f, -1, 0.2f};
         }},
        {"shadows go off", [&] { renderer->lighting().shadows = false; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        engine().frame(1.0f / 60.0f);
        engine().frame(1.0f / 60.0f);
        ASSERT_FALSE(engine().lastFrameDrawn()) << "at rest before the change";
        change.apply();
        engine().frame(1.0f / 60.0f);
        EXPECT_TRUE(engine().lastFrameDrawn());
        EXPECT_FALSE(renderer->lastFrameStats().sceneReused);
    }
}

} // namespace
