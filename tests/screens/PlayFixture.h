// PlayFixture: the real level scene and the real UI together, headless: the level scene's
// services and a resources folder the test fills with its own levels and models (LevelFixture),
// plus the UI system, MrUi's part of the first scene, the shipped templates, sprites, clips and
// glyph atlases (copied from the resources the build assembled) and every screen view registered.
// Tests open screens through MrUi as the game does and tap them through the input.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include <glm/glm.hpp>

#include "engine/app/Screen.h"
#include "engine/text/Catalogue.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "gameplay/LevelFixture.h"
#include "screens/SmallScreenTypes.h"
#include "support/ScreenHarness.h"
#include "ui/BaseUiProxy.h"
#include "ui/MrUi.h"
#include "ui/UiRootBuilder.h"

namespace testing_support {

class PlayFixture : public LevelFixture {
protected:
    // withMessages: the engine messages too (for screens the host answers through them).
    explicit PlayFixture(bool withMessages = false) : LevelFixture(false) {
        copyAssembled("ui");
        copyAssembled("img");
        copyAssembled("text");
        engine::EngineSetup setup = levelSetup();
        setup.language = engine::Catalogue::FALLBACK;
        setup.ui = engine::UiOptions{};
        setup.messages = withMessages;
        startLevel(setup);
        registerSmallScreenTypes();
        ui = UiRootBuilder::build().ui;
    }

    // Copies a folder of the resources the build assembled beside the game (the shipped files
    // and the generated ones, such as the glyph atlases) into the test's resources.
    void copyAssembled(const std::string& folder) {
        const char* binary = std::getenv("VH_BINARY_DIR");
        ASSERT_NE(binary, nullptr) << "VH_BINARY_DIR names the build tree";
        const std::filesystem::path from = std::filesystem::path(binary) / "resources" / folder;
        ASSERT_TRUE(std::filesystem::exists(from)) << from << " is missing: build the vh_resources target";
        const std::filesystem::path to = resourcesFolder.path() / folder;
        std::filesystem::create_directories(to);
        std::filesystem::copy(from, to,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }

    // Takes the templates of these views out of the test's resources: such a screen opens, is
    // listed and never shows. A test that wants a screen unshown says so here rather than count on
    // its view type being unknown, which a fixture registering more screen types would undo.
    void withoutTemplates(std::initializer_list<const char*> views) {
        for (const char* view : views)
            std::filesystem::remove(resourcesFolder.path() / "ui" / (std::string(view) + ".json"));
    }

    // Opens T on layer and runs frames until it is shown (its open clip has ended).
    template <class T>
    T* openShown(UiLayer layer = UiLayer::Normal) {
        return testing_support::openShown<T>(engine, *ui, layer, 60 * 20);
    }

    // The view of a screen, as its class.
    template <class V>
    static V* viewOf(BaseUiProxy* proxy) {
        return testing_support::viewOf<V>(proxy);
    }

    using LevelFixture::tap;
    void tap(const engine::Node* node) { tap(centreOf(node)); }

    MrUi* ui = nullptr;
};

} // namespace testing_support
