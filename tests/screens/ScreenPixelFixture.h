// ScreenPixelFixture: what the screens' pixel tests share: a 540 × 960 window (under Xvfb when
// there is a display, otherwise SDL's offscreen driver), the last frame it drew read back, pixel
// counts over a node's rectangle, screenshots into render-checks/ of the build folder, frames run
// until a condition holds, and a sky standing in for the level scene. openScreens() sets up a
// screen on its own, openOverTheLevel() a screen over the real level scene; a test that needs
// something else adds the systems and screens after openWindow(), and chooses when to read the
// frames back: the renderer puts its own before-present hook in at its first frame, replacing an
// earlier one.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "data/LevelMap.pb.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/app/Input.h"
#include "engine/audio/AudioDevice.h"
#include "engine/render/Renderer.h"
#include "engine/res/ResourceSystem.h"
#include "engine/text/Catalogue.h"
#include "engine/storage/StorageSystem.h"
#include "engine/ui/UiSystem.h"
#include "gameplay/LevelSceneBuilder.h"
#include "screens/ScreenTypes.h"
#include "ui/UiRootBuilder.h"
#include "engine/app/Window.h"
#include "engine/render/PixelCheck.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/FrameCapture.h"
#include "support/Harness.h"
#include "support/Palette.h"
#include "support/RecordingHost.h"
#include "support/ScreenHarness.h"
#include "support/TempFolder.h"
#include "ui/BaseUiProxy.h"
#include "ui/MrUi.h"

namespace screens_test {

using testing_support::Rgb;

class ScreenPixelFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pixel_check::chooseVideoDriver(); }

    // The language of the texts the screens show (a catalogue of the resources).
    std::string language = engine::Catalogue::FALLBACK;

    // The engine goes before the folders a test keeps its data and resources in.
    void TearDown() override { engine.reset(); }

    // Makes the engine and opens its window; false without an OpenGL 3.3 context.
    bool openWindow(engine::EngineConfig config = {}) {
        config.windowWidth = 540;
        config.windowHeight = 960;
        engine = std::make_unique<engine::Engine>(config);
        return engine->openWindow();
    }

    // The resources the build assembled beside the game: the shipped content compiled, the
    // templates, sprites, sounds and glyph atlases.
    static std::filesystem::path assembledResources() {
        return std::filesystem::path(std::getenv("VH_BINARY_DIR")) / "resources";
    }

    // A resources folder of the assembled templates, sprites, glyph atlases and sounds with the
    // game data of map, whose levels stand on the two-box model "tower".
    static void writeTowerResources(const testing_support::TempFolder& folder, const LevelMap& map) {
        for (const char* sub : {"ui", "img", "audio", "text"})
            std::filesystem::copy(assembledResources() / sub, folder.path() / sub, std::filesystem::copy_options::recursive);
        folder.write("data/model/tower.json", R"({"Blocks": [0, 0, 0, 1, 0, 0], "Size": {"x": 2, "y": 1, "z": 1}})");
        std::string wire;
        ASSERT_TRUE(map.SerializeToString(&wire));
        folder.write(std::string(MrData::LEVEL_MAP_PATH) + ".bytes", wire);
    }

    // Loads the game data, running frames until the load has ended: the loaded data, or nullptr
    // (with the test failed) when the load did not end or failed.
    MrData* loadGameData(int limit = 2000) {
        MrData* data = MrData::GetInstance();
        engine::RoutineHandle loading = data->loadData();
        if (!framesUntil([&] { return loading.isDone(); }, limit)) {
            ADD_FAILURE() << "the game data never finished loading";
            return nullptr;
        }
        if (!data->isDataLoaded) {
            ADD_FAILURE() << data->loadError();
            return nullptr;
        }
        return data;
    }

    // Colours the screens' pixel checks look for (support/Palette.h).
    static bool golden(Rgb p) { return palette::golden(p); }
    static bool green(Rgb p) { return palette::green(p); }
    static bool orange(Rgb p) { return palette::orange(p); }

    // openWindow() with what a screen over the real level scene needs: the resources the build
    // assembled, silent audio, a store in storeFolder, input, the 3D renderer, the UI, the level
    // scene and every screen type. False without an OpenGL 3.3 context.
    bool openOverTheLevel(const std::filesystem::path& storeFolder) {
        if (!openWindow()) return false;
        if (!engine::addStandardSystems(
                 *engine,
                 {.resources = assembledResources(), .language = language, .dataFolder = storeFolder, .messages = false})
                 .ok)
            return false;
        LevelSceneBuilder::install(*engine);
        registerScreenTypes();
        ui = UiRootBuilder::build().ui;
        return true;
    }

    // openWindow(config) with what a screen of its own needs: the resources in resourcesRoot, a
    // store in storeFolder, silent audio (the screens play their sounds), a host that records,
    // input, the UI and every screen type; the frames are read back from the first one on.
    bool openScreens(const std::filesystem::path& resourcesRoot, const std::filesystem::path& storeFolder,
                     engine::EngineConfig config = {}) {
        if (!openWindow(config)) return false;
        // No physics and no 3D renderer: the screen is all there is.
        if (!engine::addStandardSystems(*engine, {.resources = resourcesRoot,
                                                  .language = language,
                                                  .dataFolder = storeFolder,
                                                  .messages = false,
                                                  .physics = false,
                                                  .render = std::nullopt})
                 .ok)
            return false;
        engine->addSystem(std::make_unique<testing_support::RecordingHost>());
        registerScreenTypes();
        ui = UiRootBuilder::build().ui;
        readBackFrames();
        return true;
    }

    // Reads every frame back into `frame` from now on, in place of the window's earlier hook. The
    // next frame is drawn even when the picture is at rest, so there is always one to read.
    void readBackFrames() {
        engine->window()->setBeforePresent([this] { frame.grab(*engine->window()); });
        engine->redraw();
    }

    // How many pixels of a node's rectangle pass the test.
    int count(const engine::Node* node, const std::function<bool(Rgb)>& test) const {
        glm::vec3 c[4];
        node->getComponent<engine::RectTransform>()->worldCorners(c);
        int n = 0;
        for (int y = static_cast<int>(c[0].y); y < static_cast<int>(c[2].y); ++y)
            for (int x = static_cast<int>(c[0].x); x < static_cast<int>(c[2].x); ++x) n += test(frame.at({x, y}));
        return n;
    }

    static glm::vec2 centreOf(const engine::Node* node) { return testing_support::centreOf(node); }

    bool savePng(const std::string& name) const { return frame.savePng(pixel_check::outputFile(name)); }

    // Runs frames until done() holds, at most limit of them; the window's engine does not wait
    // for its loader threads, so this lets them work between frames.
    template <class F>
    bool framesUntil(F done, int limit = 2000) {
        return testing_support::runUntil(*engine, done, limit, testing_support::Pace::WaitForLoaders);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(testing_support::FRAME_SECONDS);
    }

    // Opens T on layer and runs frames until it is shown (its open clip has ended).
    template <class T>
    T* openShown(UiLayer layer = UiLayer::Normal) {
        return testing_support::openShown<T>(*engine, *ui, layer, 2000, testing_support::Pace::WaitForLoaders);
    }

    // A sky where the level scene would be, under every screen of the normal layer.
    void addSky() {
        engine::Node* sky = ui->objNormalRoot->createChild("sky");
        sky->addComponent<engine::RectTransform>()->stretchToParent();
        auto* skyImage = sky->addComponent<engine::Image>();
        skyImage->setColor({0.49f, 0.78f, 0.96f, 1.0f});
        skyImage->raycastTarget = false;
    }

    std::unique_ptr<engine::Engine> engine;
    MrUi* ui = nullptr;
    testing_support::FrameCapture frame;
};

} // namespace screens_test
