// The shipped templates of the small screens: each opens through MrUi into a shown screen with
// not one complaint (every component, sprite, bound field, handler and clip resolves), carries
// its view, and plays its open and close clips through to their end calls.
#include <functional>
#include <string>

#include "ScreensFixture.h"
#include "engine/log/Log.h"
#include "screens/UiEndgame.h"
#include "screens/UiFortune.h"
#include "screens/UiIndex.h"
#include "screens/UiSetting.h"
#include "screens/UiToast.h"
#include "ui/proxies/UiEndgameProxy.h"
#include "ui/proxies/UiFortuneProxy.h"
#include "ui/proxies/UiIndexProxy.h"
#include "ui/proxies/UiSettingProxy.h"
#include "ui/proxies/UiToastProxy.h"

namespace screens_test {
namespace {

struct Case {
    const char* name;
    // Opens the screen until shown.
    std::function<BaseUiProxy*(ScreensFixture&)> open;
    // Whether the view is of the screen's class and its template-bound fields are set.
    std::function<bool(BaseUi*)> viewBound;
    bool animated;
};

class SmallScreenTemplatesTest : public ScreensFixture, public ::testing::WithParamInterface<Case> {
public:
    template <class P>
    BaseUiProxy* open(UiLayer layer) {
        return openShown<P>(layer);
    }
};

template <class P>
std::function<BaseUiProxy*(ScreensFixture&)> opener(UiLayer layer) {
    return [layer](ScreensFixture& f) { return static_cast<SmallScreenTemplatesTest&>(f).open<P>(layer); };
}

TEST_P(SmallScreenTemplatesTest, OpensShownAndClosesWithoutAComplaint) {
    if (shippedResources().empty()) GTEST_SKIP() << "VH_SOURCE_DIR is not set (run through ctest)";
    const Case& c = GetParam();
    engine::LogCapture log;
    BaseUiProxy* proxy = c.open(*this);
    ASSERT_NE(proxy, nullptr);
    ASSERT_EQ(proxy->uiState(), UiState::Resume);
    BaseUi* view = proxy->baseUi.get();
    ASSERT_NE(view, nullptr) << "the template's root has no view";
    EXPECT_TRUE(c.viewBound(view));
    if (c.animated) {
        ASSERT_TRUE(view->anim);
        EXPECT_TRUE(view->anim->hasClip(BaseUi::ANIM_OPEN));
        EXPECT_TRUE(view->anim->hasClip(BaseUi::ANIM_CLOSE));
    }

    engine::Handle<BaseUiProxy> handle(proxy);
    proxy->close();
    // The close clip reaches its end call: the screen goes (a clip without it would be ended by
    // the proxy's safety net, which this test must not rely on: the mask shows until then).
    EXPECT_TRUE(framesUntil([&] { return !handle; }));
    EXPECT_EQ(ui->maskCounnter(), 0);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

INSTANTIATE_TEST_SUITE_P(Shipped, SmallScreenTemplatesTest,
                         ::testing::Values(Case{"UiIndex", opener<UiIndexProxy>(UiLayer::Normal),
                                                [](BaseUi* v) { return dynamic_cast<UiIndex*>(v) != nullptr; }, true},
                                           Case{"UiToast", opener<UiToastProxy>(UiLayer::SystemAlert),
                                                [](BaseUi* v) {
                                                    auto* t = dynamic_cast<UiToast*>(v);
                                                    return t && t->conMsg && t->tranMsgList.size() == UiToast::MSG_SLOTS;
                                                },
                                                false},
                                           Case{"UiSetting", opener<UiSettingProxy>(UiLayer::Normal),
                                                [](BaseUi* v) {
                                                    auto* s = dynamic_cast<UiSetting*>(v);
                                                    return s && s->toggAudio && s->toggVibrate &&
                                                           s->toggAudio.get() != s->toggVibrate.get();
                                                },
                                                true},
                                           Case{"UiEndgame", opener<UiEndgameProxy>(UiLayer::Normal),
                                                [](BaseUi* v) { return dynamic_cast<UiEndgame*>(v) != nullptr; }, true},
                                           Case{"UiFortune", opener<UiFortuneProxy>(UiLayer::Normal),
                                                [](BaseUi* v) { return dynamic_cast<UiFortune*>(v) != nullptr; }, true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace screens_test
