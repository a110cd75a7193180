// A screen from its template through taps: its button reaches the view's handler by name, and the
// input mask takes taps while the screen's clips run.
#include <string>

#include "UiLayerFixture.h"
#include "engine/app/Input.h"

namespace ui_test {
namespace {

// Checks that a tap during the open clip leaves the log empty and the screen alive, and that the
// same tap after the clip runs the handler the template names by string. The constructor edits the
// fixture's template text to bring in its own view and a button. View and bus report into one log,
// which is emptied before each tap, so whatever it holds afterwards came from that tap.
class TappableView : public RecordingView {
public:
    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.handler("event_close", &TappableView::event_close);
    }
    void event_close() {
        uiLog().push_back("view.event_close");
        close();
    }
};

struct TappableProxy : BaseUiProxy {
    std::string getUiPath() const override { return "ui/Tappable"; }
};

class ScreenTapTest : public UiLayerFixture {
protected:
    ScreenTapTest() {
        engine::ComponentRegistry::global().add<TappableView>("TappableView");
        std::string json = screenJson("Tappable", clipJson("ui_open", "anim_openAnimFinish") + ", " +
                                                      clipJson("ui_close", "anim_closeAnimFinish"));
        // The panel becomes a button that closes the screen.
        const std::string image = R"({"type": "Image"})";
        // The search text must match the template's spelling exactly, because a failed find gives
        // npos and replace then throws. The Image stays and the Button is added beside it.
        json.replace(json.find(image), image.size(), image + R"(, {"type": "Button", "onClick": "event_close"})");
        const std::string view = R"({"type": "RecordingView"})";
        json.replace(json.find(view), view.size(), R"({"type": "TappableView"})");
        resources.write("ui/Tappable.json", json);
    }

    void tapCentre() {
        const glm::vec2 centre = glm::vec2(engine::Screen::size()) * 0.5f;
        engine::Input::current()->injectTap(centre.x, centre.y);
        frames(1);
    }
};

TEST_F(ScreenTapTest, TapsHitTheMaskDuringTheOpenClipAndTheButtonOnceTheScreenIsShown) {
    engine::LogCapture log;
    auto* proxy = openLoaded<TappableProxy>();
    engine::Handle<BaseUiProxy> handle(proxy);
    // The streamed message is evaluated only on failure, so front() is never called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    takeLog();
    tapCentre();
    EXPECT_TRUE(takeLog().empty());
    EXPECT_TRUE(handle);

    clipsEnd();
    takeLog();
    tapCentre();
    const auto after = takeLog();
    ASSERT_FALSE(after.empty());
    // The handler logs before it calls close(), so its entry precedes any close notification.
    EXPECT_EQ(after.front(), "view.event_close");
    EXPECT_FALSE(ui->isOpen<TappableProxy>());
    clipsEnd();
    EXPECT_FALSE(handle);
}

} // namespace
} // namespace ui_test
