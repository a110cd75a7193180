// Particles, 3D labels and sprites in real pixels (Mesa's software OpenGL, under Xvfb or SDL's
// offscreen driver; skipped without an OpenGL 3.3 context): they face the camera, blend back to
// front across kinds, hide behind opaque meshes unless told not to, add light when additive, and
// cost a draw call per texture rather than per effect.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "PixelCheck.h"
#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/log/Log.h"
#include "engine/render/BillboardRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel3D.h"
#include "engine/res/ImageAsset.h"
#include "engine/res/ResourceSystem.h"
#include "engine/scene/Node.h"

namespace {

using namespace engine;
using pixel_check::Picture;
using pixel_check::Rgb;

// One still particle of a sprite, size and colour, at the node, living long.
ParticleSettings dot(ParticleSettings::Sprite sprite, float size, const glm::vec4& color) {
    // The rate of 0 leaves the burst as the only source: one particle at time 0. Its 100 seconds
    // of life outlast any test here, since a frame advances 1/60 second. Tests that need more or
    // other particles start from these settings and override fields, as the additive and the draw
    // call tests do.
    ParticleSettings s;
    s.rateOverTime = 0.0f;
    s.bursts = {{0.0f, 1}};
    s.startLifetime = {100.0f, 100.0f};
    s.startSpeed = {0.0f, 0.0f};
    s.startSize = {size, size};
    s.startColors = {color};
    // A box of size zero has only one point to spawn in, so the particle sits exactly at the node
    // and a test can look for it at the node's projected position.
    s.shape = ParticleSettings::Shape::Box;
    s.boxSize = glm::vec3(0.0f);
    s.sprite = sprite;
    return s;
}

// An opaque image of one colour, four rows high, as tightly packed RGBA bytes: a width of 8 gives
// 8 * 4 = 32 pixels, 128 bytes. Code that edits single pixels afterwards relies on that layout.
std::shared_ptr<ImageAsset> plainImage(uint8_t r, uint8_t g, uint8_t b, int width = 4) {
    auto image = std::make_shared<ImageAsset>();
    image->width = width;
    image->height = 4;
    for (int i = 0; i < width * 4; ++i) image->pixels.insert(image->pixels.end(), {r, g, b, 255});
    return image;
}

// Each test calls open() first and skips when it returns false. Until then _engine, renderer and
// camera are null, and the helpers below dereference them unchecked. After that a test builds its
// scene, lets frames run and reads colours back through screenshot() and screenOf().
class BillboardPixelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pixel_check::chooseVideoDriver(); }

    // A 270 × 480 window looking from (0, 0, -10) along +z at a plain dark background; false
    // when there is no usable GL.
    bool open(std::optional<std::filesystem::path> resources = std::nullopt) {
        // The window size and the camera set below decide how many pixels a world unit covers, so
        // the label test's pixel margins depend on them.
        EngineConfig config;
        config.windowWidth = 270;
        config.windowHeight = 480;
        config.seed = 1;
        _engine = std::make_unique<Engine>(config);
        {
            LogCapture quiet;
            if (!_engine->openWindow()) return false;
            // The renderer with its effects pass, and the resources when the test has some.
            EngineSetup setup = EngineSetup::none();
            setup.resources = std::move(resources);
            setup.render = RenderOptions{};
            renderer = addStandardSystems(*_engine, setup).renderer;
            // One frame runs before ready() is asked, with no camera of the test's in the world
            // yet.
            _engine->frame(1.0f / 60.0f);
        }
        if (!renderer->ready()) return false;
        // Looking along +z with y up puts world +x on the left of the picture. Tests that care
        // about left and right have to mirror x.
        Node* eye = world().createNode("camera");
        eye->setPosition({0, 0, -10});
        eye->lookAt({0, 0, 0});
        camera = eye->addComponent<Camera>();
        camera->setFieldOfView(40.0f);
        camera->setBackground(Camera::Background::Color);
        // As bytes about 26, 26 and 31. The brightness limits in the tests are built around this:
        // below 40 counts as background, below 15 as darker than it, above 60 as something drawn.
        // Change it and those limits must move too.
        camera->backgroundColor = {0.1f, 0.1f, 0.12f};
        renderer->lighting().shadows = false;
        return true;
    }

    World& world() { return _engine->world(); }
    void frame() { _engine->frame(1.0f / 60.0f); }

    // The particle isn't there on return: the burst comes out in a later frame, either an explicit
    // frame() or the one that screenshot() runs.
    ParticleSystem* particle(const ParticleSettings& settings, const glm::vec3& at) {
        Node* n = world().createNode("effect");
        n->setPosition(at);
        auto* system = n->addComponent<ParticleSystem>(settings);
        system->play();
        return system;
    }

    // A thin slab, three units wide and high, facing the camera, so that anything at a larger z
    // near its middle lies behind it.
    Node* wall(const glm::vec3& at, const glm::vec4& color) {
        Node* n = world().createNode("wall");
        n->setPosition(at);
        n->setLocalScale({3, 3, 0.2f});
        auto material = Material::colored(color);
        material->emissive = glm::vec3(color); // flat colour whatever the light
        n->addComponent<MeshRenderer>(Mesh::builtin("box"), material);
        return n;
    }

    Picture screenshot(const std::string& name) {
        // A picture left by an earlier run or an earlier call with the same name is removed, so it
        // can't pass for the new one.
        const std::string file = pixel_check::outputFile(name);
        std::filesystem::remove(file);
        bool written = false;
        // This only asks for the picture; the frame that follows takes it and calls back. The
        // callback writes to a local by reference, so it has to run before this function returns.
        // Every screenshot therefore also advances the scene by one frame.
        renderer->saveScreenshot(file, [&](bool ok) { written = ok; });
        frame();
        EXPECT_TRUE(written) << file;
        return Picture(file);
    }

    // The y counts upwards from the bottom edge. Picture::at() is given these points as they are,
    // while fraction() is given rows counted from the top, so the label test flips y for it.
    glm::vec2 screenOf(const glm::vec3& p) const { return glm::vec2(camera->worldToScreenPoint(p)); }
    // Null until an effect has brought the pass in, and it stays null in a headless engine.
    BillboardRenderer* billboards() const { return _engine->system<BillboardRenderer>(); }

    // Owns the world and the systems; the two raw pointers below point into it and are good only
    // as long as it lives.
    std::unique_ptr<Engine> _engine;
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
};

TEST_F(BillboardPixelTest, ParticlesAreDrawnAsQuadsFacingTheCamera) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    particle(dot(ParticleSettings::Sprite::Chip, 2.0f, {1, 1, 1, 1}), {0, 0, 0});
    frame();
    ASSERT_TRUE(billboards()) << "the first effect installs the pass";
    Picture front = screenshot("particle-front.png");
    ASSERT_TRUE(front.valid());
    EXPECT_GT(front.at(screenOf({0, 0, 0})).luminance(), 230);
    // The corner point tells a square from a disc: it lies sqrt(0.55² + 0.55²) = 0.78 from the
    // centre, outside a disc of radius 0.75 but inside a square of half width 0.75.
    EXPECT_GT(front.at(screenOf({0.55f, 0.55f, 0})).luminance(), 230) << "the chip is a square 1.5 across";
    EXPECT_LT(front.at(screenOf({1.2f, 0, 0})).luminance(), 40);

    // Seen from 70° to the side it is just as wide: it turned to face the camera.
    camera->node()->setPosition({9.4f, 0, -3.4f});
    // The camera is still 10 units away (sqrt(9.4² + 3.4²) ≈ 10), so the expected width is
    // unchanged. A quad left in the x/y plane would shrink to cos 70° = 0.34 of its width,
    // reaching only 0.26 from the centre, and the check at 0.55 would fail.
    camera->node()->lookAt({0, 0, 0});
    Picture side = screenshot("particle-side.png");
    const glm::vec3 screenRight = -camera->node()->right();
    EXPECT_GT(side.at(screenOf(screenRight * 0.55f)).luminance(), 230);
    EXPECT_LT(side.at(screenOf(screenRight * 1.2f)).luminance(), 40);
}

TEST_F(BillboardPixelTest, SeeThroughQuadsBlendBackToFrontWhateverTheirOrderOfCreation) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    // The near green one is made first; drawn in that order the far red one would cover it.
    particle(dot(ParticleSettings::Sprite::Disc, 3.0f, {0, 1, 0, 0.6f}), {0, 0, -2});
    // With straight alpha blending the centre goes from the label's (0, 0, 1) to (0.6, 0, 0.4)
    // under the red, then to (0.24, 0.6, 0.16) under the green, about 61, 153 and 41 as bytes. In
    // creation order red and green would swap, and the first check below would fail.
    particle(dot(ParticleSettings::Sprite::Disc, 3.0f, {1, 0, 0, 0.6f}), {0, 0, 0});
    // A label behind both shows through them.
    Node* far = world().createNode("label");
    far->setPosition({0, 0, 3});
    auto* label = far->addComponent<TextLabel3D>("■■■");
    label->setSize(3.0f);
    label->color = {0, 0, 1, 1};
    Picture picture = screenshot("sorted.png");
    ASSERT_TRUE(picture.valid());
    const Rgb center = picture.at(screenOf({0, 0, 0}));
    EXPECT_GT(center.g, center.r + 40) << "the nearer green lies over the red";
    EXPECT_GT(center.r, 30) << "with the red showing through";
    EXPECT_GT(center.b, 15) << "and the label behind both";
}

TEST_F(BillboardPixelTest, OpaqueMeshesHideEffectsUnlessTheyIgnoreDepth) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    wall({0, 0, 0}, {0.2f, 0.3f, 0.9f, 1});
    particle(dot(ParticleSettings::Sprite::Disc, 1.0f, {1, 1, 1, 1}), {-0.8f, 0, 2});
    Node* over = world().createNode("label");
    over->setPosition({0.8f, 0, 2});
    auto* label = over->addComponent<TextLabel3D>("█");
    label->depthTest = false;
    Picture picture = screenshot("depth.png");
    ASSERT_TRUE(picture.valid());
    const Rgb hidden = picture.at(screenOf({-0.8f, 0, 2}));
    // The wall is far bluer than it is red, while the white particle would give equal amounts of
    // both, so the gap shows which of the two is on top.
    EXPECT_GT(hidden.b, hidden.r + 80) << "the particle behind the wall is hidden by it";
    const Rgb shown = picture.at(screenOf({0.8f, 0, 2}));
    EXPECT_GT(shown.r, 200) << "the label drawn over everything shows";
    EXPECT_GT(shown.g, 200);
}

TEST_F(BillboardPixelTest, AdditiveParticlesAddTheirLight) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    wall({0, 0, 1}, {0.1f, 0.1f, 0.8f, 1});
    ParticleSettings s = dot(ParticleSettings::Sprite::Disc, 1.5f, {0.9f, 0.1f, 0.0f, 1});
    // Adding gives at least 0.1 + 0.9 red and keeps the wall's 0.8 blue, about 204 as a byte.
    // Ordinary blending at full alpha would replace the blue with the particle's own 0.
    s.blend = ParticleSettings::Blend::Additive;
    particle(s, {0, 0, 0});
    Picture picture = screenshot("additive.png");
    ASSERT_TRUE(picture.valid());
    const Rgb lit = picture.at(screenOf({0, 0, 0}));
    EXPECT_GT(lit.r, 200) << "red added";
    EXPECT_GT(lit.b, 170) << "over the blue, which stays";
}

TEST_F(BillboardPixelTest, LabelsShowTheirTextInTheirColourWithADarkOutline) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    Node* n = world().createNode("label");
    auto* label = n->addComponent<TextLabel3D>("-123.456K");
    label->setSize(0.8f);
    label->color = {1.0f, 0.85f, 0.2f, 1};
    frame();
    const glm::vec2 size = label->worldSize();
    Picture picture = screenshot("label.png");
    ASSERT_TRUE(picture.valid());
    // Inside the label's rectangle: yellow fill and dark outline; outside: the background.
    const glm::vec2 lo = screenOf({size.x * 0.5f, -size.y * 0.5f, 0}), hi = screenOf({-size.x * 0.5f, size.y * 0.5f, 0});
    // The corner with +x is the left one, because the camera looks along +z. If that mirroring
    // changed, the pixel ranges below would be empty or reversed, hence the assert.
    ASSERT_LT(lo.x, hi.x);
    const int x0 = static_cast<int>(lo.x), x1 = static_cast<int>(hi.x);
    // Rows count from the top here, so the upper corner, with the larger y, gives the smaller row
    // y0.
    const int y0 = picture.height() - static_cast<int>(hi.y), y1 = picture.height() - static_cast<int>(lo.y);
    const float yellow = picture.fraction(x0, x1, y0, y1, [](const Rgb& p) { return p.r > 200 && p.g > 170 && p.b < 90; });
    const float dark = picture.fraction(x0, x1, y0, y1, [](const Rgb& p) { return p.luminance() < 15; });
    EXPECT_GT(yellow, 0.08f);
    EXPECT_GT(dark, 0.05f) << "the outline is darker than the background";
    // The strip starts 4 pixels beyond the label, leaving room for rounding and soft edges.
    EXPECT_EQ(picture.fraction(x1 + 4, x1 + 30, y0, y1, [](const Rgb& p) { return p.luminance() > 60; }), 0.0f);
}

TEST_F(BillboardPixelTest, SpritesShowTheirImagePartFromMemoryOrOnceTheirResourceHasLoaded) {
    // The process id keeps test processes running at the same time out of each other's files.
    const auto root = std::filesystem::temp_directory_path() / ("vh-sprites-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "img");
    ASSERT_TRUE(Renderer::writePng(*plainImage(40, 220, 60), (root / "img" / "green.png").string()));
    if (!open(root)) GTEST_SKIP() << "no OpenGL 3.3 context";

    // Left half red, right half blue; the sprite shows the right half.
    auto halves = plainImage(230, 30, 30, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x) {
            // The rows are 8 pixels wide, 4 bytes each. Only red and blue are exchanged; green is
            // 30 in both halves.
            uint8_t* p = &halves->pixels[static_cast<size_t>(y * 8 + x) * 4];
            p[0] = 30;
            p[2] = 230;
        }
    Node* inMemory = world().createNode("inMemory");
    inMemory->setPosition({-1, 1, 0});
    auto* part = inMemory->addComponent<SpriteRenderer>();
    part->setImage(halves);
    // Start and size as fractions of the image: from halfway across, half the width, full height.
    part->uvRect = {0.5f, 0.0f, 0.5f, 1.0f};
    part->billboard = true;
    // Flat in its node's x/y plane and turned away from the camera: seen from behind all the same.
    Node* flat = world().createNode("flat");
    flat->setPosition({1, 1, 0});
    flat->setRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
    auto* back = flat->addComponent<SpriteRenderer>();
    back->setImage(plainImage(230, 230, 30));
    Node* loaded = world().createNode("loaded");
    loaded->setPosition({0, -1.2f, 0});
    loaded->addComponent<SpriteRenderer>()->setSprite("img/green");

    Rgb seen = screenshot("sprites.png").at(screenOf({0, -1.2f, 0}));
    // Loading finishes at some later frame, and each screenshot runs one. Before that the spot
    // shows the background, whose red and green are equal, so a clear lead of green means the
    // image is there. After 200 tries the loop gives up and the check below fails.
    for (int i = 0; i < 200 && !(seen.g > seen.r + 60); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        seen = screenshot("sprites.png").at(screenOf({0, -1.2f, 0}));
    }
    EXPECT_GT(seen.g, seen.r + 60) << "the resource's green, once loaded";
    Picture shot = screenshot("sprites.png");
    ASSERT_TRUE(shot.valid());
    const Rgb right = shot.at(screenOf({-1, 1, 0}));
    EXPECT_GT(right.b, right.r + 100) << "the right half of the image, blue";
    // Up to its edges: nothing of the red half, nor of the image's far edge, bleeds in.
    for (float edge : {-0.47f, 0.47f}) {
        const Rgb side = shot.at(screenOf({-1 + edge, 1, 0}));
        // For a sprite one unit wide, 0.47 is 0.03 from the edge, inside the outermost of the four
        // texels shown, each 0.25 wide. Unclamped linear filtering would mix in about 38% of the
        // red neighbour, giving roughly red 106 and blue 154: a gap of 48, too small to pass.
        EXPECT_GT(side.b, side.r + 100) << "at " << edge;
    }
    const Rgb behind = shot.at(screenOf({1, 1, 0}));
    EXPECT_GT(behind.r, 200);
    EXPECT_GT(behind.g, 200);
    std::filesystem::remove_all(root);
}

TEST_F(BillboardPixelTest, EffectsSharingTheirSpriteAreOneDrawCall) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    ParticleSettings s = dot(ParticleSettings::Sprite::Soft, 0.3f, {1, 1, 1, 0.8f});
    s.bursts = {{0.0f, 40}};
    s.shape = ParticleSettings::Shape::Sphere;
    s.radius = 1.0f;
    // Six effects of 40 particles make 240 quads of 4 vertices each. The depths repeat 0, 1, 2, so
    // the spheres overlap in depth and sorting mixes quads of different effects; the shared sprite
    // still lets them go out in one call.
    for (int i = 0; i < 6; ++i) particle(s, {static_cast<float>(i) - 2.5f, 0, static_cast<float>(i % 3)});
    frame();
    frame();
    const RenderStats before = renderer->lastFrameStats();
    EXPECT_EQ(billboards()->lastFrameStats().quads, 240);
    EXPECT_EQ(billboards()->lastFrameStats().drawCalls, 1);
    EXPECT_GE(before.vertices, 240 * 4) << "the pass adds its work to the frame's counts";
}

TEST_F(BillboardPixelTest, ALabelWhoseTextChangesEndsTheRestOfTheScene) {
    if (!open()) GTEST_SKIP() << "no OpenGL 3.3 context";
    auto* label = world().createNode("label")->addComponent<TextLabel3D>("12");
    label->setSize(0.8f);
    // The first frames draw the new label; only after them may a frame go by undrawn.
    frame();
    frame();
    frame();
    EXPECT_FALSE(_engine->lastFrameDrawn()) << "nothing changed";
    // The same size of text, so only the label's image and texture change.
    label->setText("34");
    frame();
    EXPECT_TRUE(_engine->lastFrameDrawn());
    frame();
    frame();
    EXPECT_FALSE(_engine->lastFrameDrawn());
    // A plain field with no setter to announce the change, yet the next frame has to notice it and
    // draw.
    label->color = {1, 0, 0, 1};
    frame();
    EXPECT_TRUE(_engine->lastFrameDrawn());
}

// Needs no window or OpenGL, so it does without the fixture and is never skipped.
TEST(BillboardHeadlessTest, HeadlessEnginesSimulateEffectsButNeverInstallThePass) {
    EngineConfig config;
    config.headless = true;
    Engine engine(config);
    EngineSetup setup = EngineSetup::none();
    setup.render = RenderOptions{};
    addStandardSystems(engine, setup);
    ParticleSettings s = dot(ParticleSettings::Sprite::Soft, 1.0f, {1, 1, 1, 1});
    auto* system = engine.world().createNode("effect")->addComponent<ParticleSystem>(s);
    engine.world().createNode("label")->addComponent<TextLabel3D>("headless");
    system->play();
    engine.frame(1.0f / 60.0f);
    // The burst came out in that single frame, so the simulation runs without anything to draw it.
    EXPECT_EQ(system->particleCount(), 1u);
    EXPECT_EQ(engine.system<BillboardRenderer>(), nullptr);
}

} // namespace
