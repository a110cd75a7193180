// The physics demo as a player sees it: the real program (`voxel-hammer --demo physics`) takes
// its screenshot after three seconds of game time, and the picture must show the sky at the top,
// the lit base across the lower part and the gantry's shadow on the base to the left of it
// (app/Demo.cpp puts the sun there on purpose, away from where the boxes fly). Runs through SDL's
// offscreen driver when there is no display; skipped without an OpenGL 3.3 context or when the
// program has not been built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "PixelCheck.h"
#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/log/Log.h"
#include "engine/render/Renderer.h"

namespace {

using pixel_check::Picture;
using pixel_check::Rgb;

// Whether this process can draw with OpenGL 3.3 at all.
bool openGlAvailable() {
    pixel_check::chooseVideoDriver();
    engine::EngineConfig config;
    config.windowWidth = 64;
    config.windowHeight = 64;
    engine::Engine probe(config);
    engine::LogCapture quiet;
    if (!probe.openWindow()) return false;
    engine::EngineSetup setup = engine::EngineSetup::none();
    setup.render = engine::RenderOptions{};
    engine::Renderer* renderer = engine::addStandardSystems(probe, setup).renderer;
    probe.frame(1.0f / 60.0f);
    return renderer->ready();
}

TEST(DemoScenePixelTest, ThePhysicsDemoShowsSkyLitBaseAndShadowWhereExpected) {
    const char* binaryDir = std::getenv("VH_BINARY_DIR");
    if (!binaryDir || !*binaryDir) GTEST_SKIP() << "VH_BINARY_DIR is not set (run through CTest)";
    const std::filesystem::path program = std::filesystem::path(binaryDir) / "voxel-hammer";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << program << " is not built";
    if (!openGlAvailable()) GTEST_SKIP() << "no OpenGL 3.3 context (no display and no offscreen driver)";

    const std::string shot = pixel_check::outputFile("demo-physics.png");
    const std::string log = pixel_check::outputFile("demo-physics.log");
    std::filesystem::remove(shot);
    const std::string command = "\"" + program.string() + "\" --demo physics --screenshot \"" + shot +
                                "\" --after 3 --data-dir \"" + (std::filesystem::path(binaryDir) / "test-data").string() +
                                "\" > \"" + log + "\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << log;

    Picture picture(shot);
    ASSERT_TRUE(picture.valid()) << shot;
    ASSERT_EQ(picture.width(), 540);
    ASSERT_EQ(picture.height(), 960);

    auto sky = [](const Rgb& p) { return p.b > p.r + 40 && p.b > 180; };
    auto litBase = [](const Rgb& p) { return p.g > p.r + 12 && p.g > p.b + 8 && p.luminance() > 150; };
    // The base's own green, darker: shade, not a box, a post or the sky.
    auto shadedBase = [](const Rgb& p) {
        return p.g > p.r + 8 && p.g >= p.b - 6 && p.luminance() > 30 && p.luminance() < 110;
    };
    EXPECT_GT(picture.fraction(0, 540, 0, 60, sky), 0.99f) << "the top of the picture is sky";
    EXPECT_GT(picture.fraction(0, 540, 560, 800, litBase), 0.25f) << "the lit base fills much of the lower part";
    EXPECT_GT(picture.fraction(0, 200, 560, 720, litBase), 0.4f) << "lit ground left of the gantry";
    EXPECT_GT(picture.fraction(0, 200, 560, 720, shadedBase), 0.05f) << "the gantry's shadow lies on it";
    EXPECT_LT(picture.fraction(0, 540, 0, 60, shadedBase), 0.01f);
}

} // namespace
