// ScreensFixture: a headless engine running the shipped resources of the source tree, the UI
// system with MrUi's scene part, the silent audio device, a recording host, and the small screens'
// views registered; a "level" scene that only counts how often it was built stands in for the
// real one. Tests open screens through MrUi as the game does and tap them through the input.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <glm/glm.hpp>

#include "engine/app/Input.h"
#include "engine/app/Screen.h"
#include "engine/audio/AudioDevice.h"
#include "engine/res/ResourceSystem.h"
#include "engine/scene/World.h"
#include "engine/text/Catalogue.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "screens/SmallScreenTypes.h"
#include "support/RecordingHost.h"
#include "support/SaveFiles.h"
#include "support/ScreenHarness.h"
#include "support/TempFolder.h"
#include "support/TestEngine.h"
#include "ui/MrUi.h"
#include "ui/UiRootBuilder.h"

namespace screens_test {

inline std::filesystem::path shippedResources() {
    const char* source = std::getenv("VH_SOURCE_DIR");
    return source ? std::filesystem::path(source) / "resources" : std::filesystem::path();
}

inline int& levelBuilds() {
    static int count = 0;
    return count;
}

// What the engine keeps the saved game in.
enum class Saves {
    None,    // no store
    Empty,   // a store in the fixture's folder `saves`
    Damaged, // the same, over a save file whose third page is damaged
};

class ScreensFixture : public testing_support::TestEngine {
protected:
    explicit ScreensFixture(Saves store = Saves::None) {
        levelBuilds() = 0;
        engine::Screen::setVirtualSize(1080, 1920);
        if (store == Saves::Damaged) testing_support::writeDamagedSave(saves.path(), 2);
        // The UI over the shipped resources with silent audio; no physics or 3D renderer.
        engine::EngineSetup setup{.resources = shippedResources(),
                                  .language = engine::Catalogue::FALLBACK,
                                  .messages = false,
                                  .physics = false,
                                  .render = std::nullopt};
        if (store != Saves::None) setup.dataFolder = saves.path();
        addSystems(setup);
        host = engine.addSystem(std::make_unique<testing_support::RecordingHost>());
        registerSmallScreenTypes();
        world().registerScene("level", [](engine::Scene&) { ++levelBuilds(); });
        ui = UiRootBuilder::build().ui;
    }

    // Runs frames until done() holds, at most FRAME_CAP of them; true when it held.
    template <class F>
    bool framesUntil(F done) {
        return runUntil(done);
    }

    // Opens T on layer and runs frames until it is shown (its open clip has ended).
    template <class T>
    T* openShown(UiLayer layer = UiLayer::Normal) {
        return testing_support::openShown<T>(engine, *ui, layer, FRAME_CAP);
    }

    // The view of a shown screen, as its class.
    template <class V>
    static V* viewOf(BaseUiProxy* proxy) {
        return testing_support::viewOf<V>(proxy);
    }

    using TestEngine::tap;
    void tap(const engine::Node* node) { tap(centreOf(node)); }

    // Made before the engine, which may keep its store here.
    testing_support::TempFolder saves;
    testing_support::RecordingHost* host = nullptr;
    MrUi* ui = nullptr;
};

} // namespace screens_test
