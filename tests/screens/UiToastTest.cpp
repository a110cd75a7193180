// The message layer: a dispatched "TOAST_MSG" text shows in the next slot, rises a quarter of the
// screen from the container and fades over the last quarter of its one-second tween; quick
// messages rise together, stacked without covering each other, the newest drawn on top; slots
// are used in turn and reused after ten.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/text/Catalogue.h"
#include "ui/GameTexts.h"
#include "ScreensFixture.h"
#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "core/MrNative.h"
#include "engine/storage/StorageSystem.h"
#include "screens/UiToast.h"
#include "support/SaveFiles.h"
#include "support/TempFolder.h"
#include "ui/proxies/UiToastProxy.h"

namespace screens_test {
namespace {

class UiToastTest : public ScreensFixture {
protected:
    using ScreensFixture::ScreensFixture;

    void SetUp() override {
        if (shippedResources().empty()) GTEST_SKIP() << "VH_SOURCE_DIR is not set (run through ctest)";
        proxy = openShown<UiToastProxy>(UiLayer::SystemAlert);
        view = viewOf<UiToast>(proxy);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->tranMsgList.size(), 10u);
    }

    static void toast(const std::string& text) { MrEvent::GetInstance()->dispatch<std::any>(GameEvent::TOAST_MSG, text); }

    engine::Node* slot(size_t i) const { return view->tranMsgList[i].get(); }
    static std::string labelOf(const engine::Node* slot) { return slot->getComponentInChildren<engine::Text>(true)->text(); }
    static float alphaOf(const engine::Node* slot) { return slot->getComponent<engine::CanvasGroup>()->alpha; }
    std::vector<size_t> shownSlots() const {
        std::vector<size_t> shown;
        for (size_t i = 0; i < view->tranMsgList.size(); ++i)
            if (slot(i)->activeSelf()) shown.push_back(i);
        return shown;
    }

    static void rectOf(const engine::Node* n, glm::vec3 c[4]) { n->getComponent<engine::RectTransform>()->worldCorners(c); }
    static float heightOf(const engine::Node* n) {
        glm::vec3 c[4];
        rectOf(n, c);
        return c[1].y - c[0].y;
    }
    // Whether the rectangles of two slots share any area.
    static bool overlap(const engine::Node* a, const engine::Node* b) {
        glm::vec3 p[4], q[4];
        rectOf(a, p);
        rectOf(b, q);
        return p[0].x < q[2].x && q[0].x < p[2].x && p[0].y < q[2].y && q[0].y < p[2].y;
    }

    // Runs the frames of that many seconds.
    void seconds(float s) { frames(static_cast<int>(s / FRAME + 0.5f)); }

    UiToastProxy* proxy = nullptr;
    UiToast* view = nullptr;
};

TEST_F(UiToastTest, AllSlotsStartHiddenAndAMessageRisesOpaqueThenFadesAndHidesAfterOneSecond) {
    EXPECT_TRUE(shownSlots().empty());
    const glm::vec3 start = view->conMsg->position();
    // UI world space is screen pixels: the rise is a quarter of the screen at the canvas' scale.
    const float rise = engine::Screen::height() / 4.0f * slot(1)->lossyScale().y;

    toast("当前无广告");
    engine::Node* first = slot(1);
    EXPECT_EQ(shownSlots(), std::vector<size_t>{1});
    EXPECT_EQ(labelOf(first), "当前无广告");
    EXPECT_EQ(first->siblingIndex(), static_cast<int>(first->parent()->childCount()) - 1);
    EXPECT_NEAR(first->position().y, start.y, 0.5f);

    seconds(0.4f); // v = 0.64: out-quad is well past the middle of the path, still opaque
    EXPECT_FLOAT_EQ(alphaOf(first), 1.0f);
    EXPECT_NEAR(first->position().x, start.x, 0.5f);
    EXPECT_GT(first->position().y, start.y + 0.6f * rise);
    EXPECT_LT(first->position().y, start.y + 0.7f * rise);

    seconds(0.35f); // v ≈ 0.94: fading
    EXPECT_GT(alphaOf(first), 0.0f);
    EXPECT_LT(alphaOf(first), 0.5f);
    EXPECT_TRUE(first->activeSelf());

    seconds(0.3f);
    EXPECT_TRUE(shownSlots().empty());
    EXPECT_NEAR(first->position().y, start.y + rise, 0.5f);
}

TEST_F(UiToastTest, QuickMessagesTakeTheNextSlotsAndRiseTogetherTheNewestOnTop) {
    toast("one");
    toast("two");
    toast("three");
    EXPECT_EQ(shownSlots(), (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(labelOf(slot(1)), "one");
    EXPECT_EQ(labelOf(slot(2)), "two");
    EXPECT_EQ(labelOf(slot(3)), "three");
    EXPECT_LT(slot(1)->siblingIndex(), slot(2)->siblingIndex());
    EXPECT_LT(slot(2)->siblingIndex(), slot(3)->siblingIndex());
    EXPECT_EQ(slot(3)->siblingIndex(), static_cast<int>(slot(3)->parent()->childCount()) - 1);

    seconds(0.3f);
    // They rise together, stacked: the newest on the path, each older one just above it.
    const float start = view->conMsg->position().y;
    EXPECT_GT(slot(3)->position().y, start);
    EXPECT_FALSE(overlap(slot(3), slot(2)));
    EXPECT_FALSE(overlap(slot(2), slot(1)));
    EXPECT_GT(slot(2)->position().y, slot(3)->position().y);
    EXPECT_GT(slot(1)->position().y, slot(2)->position().y);
    EXPECT_LT(slot(1)->position().y - slot(3)->position().y, 3.0f * heightOf(slot(1))) << "close together";
    seconds(0.8f);
    EXPECT_TRUE(shownSlots().empty());
}

TEST_F(UiToastTest, MessagesAFewFramesApartNeverCoverEachOther) {
    const int gaps[] = {0, 2, 5, 9};
    for (int gap : gaps) {
        SCOPED_TRACE(gap);
        for (int m = 0; m < 4; ++m) {
            toast("message " + std::to_string(m));
            frames(gap);
        }
        // As every frame draws them.
        for (int f = 0; f < 70; ++f) {
            frames(1);
            const std::vector<size_t> shown = shownSlots();
            for (size_t a = 0; a < shown.size(); ++a)
                for (size_t b = a + 1; b < shown.size(); ++b)
                    EXPECT_FALSE(overlap(slot(shown[a]), slot(shown[b]))) << "slots " << shown[a] << " and " << shown[b];
        }
        ASSERT_TRUE(shownSlots().empty());
    }
}

TEST_F(UiToastTest, SlotsAreUsedInTurnAndTheEleventhMessageRestartsTheFirstSlot) {
    // Message n uses slot n mod 10.
    const size_t expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1};
    for (size_t n = 0; n < std::size(expected); ++n) {
        toast("m" + std::to_string(n + 1));
        EXPECT_EQ(labelOf(slot(expected[n])), "m" + std::to_string(n + 1));
        frames(3);
    }
    // The eleventh message starts its own rise from the bottom; the first one's end, due a few
    // frames from now, neither hides it nor moves it.
    engine::Node* reused = slot(1);
    seconds(0.7f);
    EXPECT_TRUE(reused->activeSelf());
    EXPECT_EQ(labelOf(reused), "m11");
    seconds(0.4f);
    EXPECT_TRUE(shownSlots().empty());
}

TEST_F(UiToastTest, AClosedToastScreenNoLongerListens) {
    const std::string channel = MrEvent::channelKey<std::any>(GameEvent::TOAST_MSG);
    const size_t listening = MrEvent::GetInstance()->listenerCount(channel);
    proxy->close();
    EXPECT_EQ(MrEvent::GetInstance()->listenerCount(channel), listening - 1);
    toast("after");
    EXPECT_EQ(view->currMsgIndex, 0);
}

// The toast screen over a real store in a folder of the test's.
class UiToastSaveTest : public UiToastTest {
protected:
    explicit UiToastSaveTest(bool damaged = false)
        : UiToastTest(damaged ? Saves::Damaged : Saves::Empty), storage(engine.system<engine::StorageSystem>()) {}

    // The labels of the slots showing now.
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        for (size_t i : shownSlots()) texts.push_back(labelOf(slot(i)));
        return texts;
    }

    engine::StorageSystem* storage = nullptr;
};

TEST_F(UiToastSaveTest, CommitsThatStartToFailAreToldOnceAndTheNoticeStaysLongEnoughToRead) {
    seconds(1.0f);
    EXPECT_TRUE(shownSlots().empty()) << "nothing to say while the game saves";

    // The disk has no room for one more page: every commit from now on fails.
    ASSERT_EQ(storage->store().executeForTest("PRAGMA max_page_count = 1"), 0);
    MrNative::GetInstance()->setStorage("MrData.currGold", std::string(64 * 1024, '9'));
    frames(2);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{engine::Catalogue::tr(GameTexts::SAVE_FAILING)});
    MrNative::GetInstance()->setStorage("MrData.currKey", 3);
    seconds(3.0f);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{engine::Catalogue::tr(GameTexts::SAVE_FAILING)})
        << "one notice, still up";
    seconds(1.2f);
    EXPECT_TRUE(shownSlots().empty());
    EXPECT_EQ(MrNative::GetInstance()->getStorage("MrData.currKey", 0), 3);

    // Room again: the waiting changes are saved, quietly; the next run of failures is told again.
    ASSERT_EQ(storage->store().executeForTest("PRAGMA max_page_count = 1000000"), 0);
    frames(2);
    EXPECT_EQ(MrNative::GetInstance()->saveState(), MrNative::SaveState::Saving);
    EXPECT_TRUE(shownSlots().empty());
    ASSERT_EQ(storage->store().executeForTest("PRAGMA max_page_count = 1"), 0);
    MrNative::GetInstance()->setStorage("MrData.currGold", std::string(256 * 1024, '8'));
    frames(2);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{engine::Catalogue::tr(GameTexts::SAVE_FAILING)});
}

class UiToastDamagedSaveTest : public UiToastSaveTest {
protected:
    UiToastDamagedSaveTest() : UiToastSaveTest(true) {}
};

TEST_F(UiToastDamagedSaveTest, ARunOnADamagedSaveIsToldSoOnceAsTheToastScreenOpens) {
    frames(2);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{engine::Catalogue::tr(GameTexts::SAVE_DAMAGED)});
    seconds(UiToast::NOTICE_SECONDS + 1.0f);
    EXPECT_TRUE(shownSlots().empty());
    EXPECT_EQ(view->currMsgIndex, 1);
}

} // namespace
} // namespace screens_test
