// The game screen's level title under the popups of the layer Normal: it fades out while a popup
// is open there and back in when the last one has closed, and stays while only the start screen
// and the aiming display are open.
#include "ScreensFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "screens/HiddenUnderPopups.h"
#include "ui/proxies/UiGameRunProxy.h"
#include "ui/proxies/UiGameStartProxy.h"
#include "ui/proxies/UiSettingProxy.h"

namespace screens_test {
namespace {

class HiddenUnderPopupsTest : public ScreensFixture {
protected:
    void SetUp() override {
        if (shippedResources().empty()) GTEST_SKIP() << "VH_SOURCE_DIR is not set (run through ctest)";
        // A label on the layer above Normal, as the game screen's title is.
        engine::Node* title = ui->objNormalAlertRoot->createChild("title");
        title->addComponent<engine::RectTransform>();
        title->addComponent<HiddenUnderPopups>();
        group = title->getComponent<engine::CanvasGroup>();
        ASSERT_NE(group, nullptr);
    }

    engine::CanvasGroup* group = nullptr;
};

TEST_F(HiddenUnderPopupsTest, TheTitleFadesOutUnderAPopupAndBackWhenItHasClosed) {
    frames(2);
    EXPECT_EQ(group->alpha, 1.0f);
    UiSettingProxy* settings = openShown<UiSettingProxy>();
    EXPECT_TRUE(HiddenUnderPopups::popupOpen());
    EXPECT_EQ(group->alpha, 0.0f) << "gone by the time the popup is shown";
    engine::Handle<BaseUiProxy> h(settings);
    settings->close();
    ASSERT_TRUE(framesUntil([h] { return !h; }));
    frames(12);
    EXPECT_FALSE(HiddenUnderPopups::popupOpen());
    EXPECT_EQ(group->alpha, 1.0f);
}

TEST_F(HiddenUnderPopupsTest, TheStartScreenAndTheAimingDisplayAreNoPopups) {
    // Their proxies on the layer Normal, as the game screen keeps them there for the whole level.
    ui->objNormalRoot->createChild("start")->addComponent<UiGameStartProxy>();
    ui->objNormalRoot->createChild("run")->addComponent<UiGameRunProxy>();
    frames(12);
    EXPECT_FALSE(HiddenUnderPopups::popupOpen());
    EXPECT_EQ(group->alpha, 1.0f);
    openShown<UiSettingProxy>();
    EXPECT_EQ(group->alpha, 0.0f);
}

} // namespace
} // namespace screens_test
