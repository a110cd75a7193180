// ExampleView: the view of the example screen resources/ui/examples/UiSample (registered as
// "UiSample"), noting what its controls call; and where the build put the resources it needs.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TypeBuilder.h"

namespace testing_support {

class ExampleView : public engine::Component {
public:
    engine::Text* txtLevel = nullptr;
    engine::ScrollView* scrollPages = nullptr;
    std::vector<engine::Toggle*> togglesPage;
    std::vector<std::string> calls;
    bool opened = false;

    void event_play() { calls.push_back("play"); }
    void event_settings() { calls.push_back("settings"); }
    void event_pickSkin(engine::Text* name) { calls.push_back("skin:" + (name ? name->text() : std::string("?"))); }
    void event_upgrade(engine::Text* title) { calls.push_back("upgrade:" + (title ? title->text() : std::string("?"))); }
    void event_toggle(bool on) { calls.push_back(on ? "on" : "off"); }
    void event_page(int page) {
        for (size_t i = 0; i < togglesPage.size(); ++i) togglesPage[i]->setIsOn(static_cast<int>(i) == page);
    }
    void anim_openAnimFinish() { opened = true; }
    void anim_closeAnimFinish() {}

    static void describe(engine::TypeBuilder<ExampleView>& t) {
        t.prop("txtLevel", &ExampleView::txtLevel)
            .prop("scrollPages", &ExampleView::scrollPages)
            .prop("togglesPage", &ExampleView::togglesPage)
            .handler("event_play", &ExampleView::event_play)
            .handler("event_settings", &ExampleView::event_settings)
            .handler("event_pickSkin", &ExampleView::event_pickSkin)
            .handler("event_upgrade", &ExampleView::event_upgrade)
            .handler("event_toggle", &ExampleView::event_toggle)
            .handler("event_page", &ExampleView::event_page)
            .handler("anim_openAnimFinish", &ExampleView::anim_openAnimFinish)
            .handler("anim_closeAnimFinish", &ExampleView::anim_closeAnimFinish);
    }
};

// The resources the build assembled beside the game (the glyph atlases are generated there).
inline std::filesystem::path resourcesRoot() {
    if (const char* dir = std::getenv("VH_BINARY_DIR"); dir && *dir) return std::filesystem::path(dir) / "resources";
    return {};
}

// Why the example screen cannot be loaded here, or "" when it can.
inline std::string missingExampleResources() {
    namespace fs = std::filesystem;
    if (resourcesRoot().empty() || !fs::exists(resourcesRoot() / "ui/examples/UiSample.json"))
        return "the build's resources folder is not there (run through ctest)";
    if (!fs::exists(resourcesRoot() / "ui/font/num_gold.atlas"))
        return "the glyph atlases were not generated into the build's resources (tools/glyphatlas)";
    return {};
}

} // namespace testing_support
