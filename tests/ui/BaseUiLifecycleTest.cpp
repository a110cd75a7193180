// The screen lifecycle: the state machine request by request, the order of the notifications of a
// full open and of a close, closing in every state, and the mask counting that every transition
// does through MrUi.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "UiLayerFixture.h"
#include "engine/log/Log.h"
#include "engine/ui/Animation.h"

namespace ui_test {
namespace {

using Log = std::vector<std::string>;

// An empty subclass, so these tests have their own suite name beside StateTableTest; gtest builds
// a new fixture for each test, so no screen passes from one to the next. A test usually opens a
// screen, drops the log it no longer needs with takeLog(), makes a request, then compares the log,
// the state and the mask count.
class BaseUiLifecycleTest : public UiLayerFixture {};

TEST_F(BaseUiLifecycleTest, AFullOpenNotifiesInOrderAndTheMaskShowsUntilTheClipEnds) {
    auto* proxy = ui->open<AnimatedProxy>();
    EXPECT_EQ(proxy->uiState(), UiState::Default);
    ASSERT_TRUE(loaded(proxy));

    // takeLog() hands over the entries so far and empties the log, so each comparison covers just
    // the steps since the last one. Resume nests inside open: the open start comes first here, and
    // the open finish comes last once the clip has ended.
    EXPECT_EQ(takeLog(),
              (Log{"view.onUiOpenStart", "EVENT_UI_OPEN_START", "EVENT_UI_RESUME_START", "view.onUiResumeStart"}));
    EXPECT_EQ(proxy->uiState(), UiState::ResumeStart);
    // Open start and resume start, each +1, with nothing else under way.
    EXPECT_EQ(ui->maskCounnter(), 2);
    EXPECT_TRUE(ui->objMask->activeSelf());
    ASSERT_TRUE(proxy->baseUi);
    EXPECT_TRUE(proxy->baseUi->anim->isPlaying(BaseUi::ANIM_OPEN));

    clipsEnd();
    EXPECT_EQ(takeLog(),
              (Log{"view.onUiResumeFinish", "EVENT_UI_RESUME_FINISH", "view.onUiOpenFinish", "EVENT_UI_OPEN_FINISH"}));
    // One clip's end finishes both the resume and the open, so the count drops from 2 to 0 in one
    // go and the mask goes with it.
    EXPECT_EQ(proxy->uiState(), UiState::Resume);
    EXPECT_EQ(ui->maskCounnter(), 0);
    EXPECT_FALSE(ui->objMask->activeSelf());
}

TEST_F(BaseUiLifecycleTest, ACloseFromResumeNotifiesInOrderAndTheViewHearsPauseFinishAfterRemoval) {
    auto* proxy = openLoaded<AnimatedProxy>();
    clipsEnd();
    // Drops the notifications of the open, or they would stand in front of those of the close in
    // the comparison below.
    takeLog();
    // The proxy is destroyed by the end of this test. The handle then reads as false, which a raw
    // pointer could not tell, so after the close clip only the handle may be asked.
    engine::Handle<BaseUiProxy> handle(proxy);

    proxy->close();
    EXPECT_EQ(takeLog(),
              (Log{"view.onUiCloseStart", "EVENT_UI_CLOSE_START", "EVENT_UI_PAUSE_START", "view.onUiPauseStart"}));
    EXPECT_EQ(proxy->uiState(), UiState::PauseStart);
    EXPECT_TRUE(proxy->baseUi->anim->isPlaying(BaseUi::ANIM_CLOSE));
    // Close start and the pause start nested in it, each +1.
    EXPECT_EQ(ui->maskCounnter(), 2);

    clipsEnd();
    EXPECT_EQ(takeLog(),
              (Log{"EVENT_UI_PAUSE_FINISH", "view.onUiCloseFinish", "EVENT_UI_CLOSE_FINISH", "view.onUiPauseFinish"}));
    // The view's pause finish is the last entry of a close, and by then the screen must already be
    // out of MrUi. Code in that hook cannot count on finding its screen still open.
    EXPECT_TRUE(removedBeforePauseFinish());
    EXPECT_FALSE(handle);
    EXPECT_EQ(ui->maskCounnter(), 0);
}

TEST_F(BaseUiLifecycleTest, AViewWithoutAnimationPassesEachTransitionWithinItsCall) {
    // With no clip to wait for, start and finish run back to back, so the log already holds all
    // eight notifications of the open without a clipsEnd().
    auto* proxy = openLoaded<StaticProxy>();
    // The whole open happened in the frame the template arrived.
    EXPECT_EQ(proxy->uiState(), UiState::Resume);
    EXPECT_EQ(takeLog(),
              (Log{"view.onUiOpenStart", "EVENT_UI_OPEN_START", "EVENT_UI_RESUME_START", "view.onUiResumeStart",
                   "view.onUiResumeFinish", "EVENT_UI_RESUME_FINISH", "view.onUiOpenFinish", "EVENT_UI_OPEN_FINISH"}));

    // The pause is complete when the call returns: the state skips past PauseStart as seen from
    // outside, and the view's node is switched off, not destroyed, so that resume() can show it
    // again.
    proxy->pause();
    EXPECT_EQ(proxy->uiState(), UiState::Pause);
    EXPECT_FALSE(proxy->baseUi->node()->activeSelf());
    // At the end of a pause the proxy goes on first and the view hears last.
    EXPECT_EQ(takeLog(),
              (Log{"EVENT_UI_PAUSE_START", "view.onUiPauseStart", "EVENT_UI_PAUSE_FINISH", "view.onUiPauseFinish"}));

    proxy->resume();
    EXPECT_EQ(proxy->uiState(), UiState::Resume);
    EXPECT_TRUE(proxy->baseUi->node()->activeSelf());
    EXPECT_EQ(takeLog(),
              (Log{"EVENT_UI_RESUME_START", "view.onUiResumeStart", "view.onUiResumeFinish", "EVENT_UI_RESUME_FINISH"}));
    EXPECT_EQ(ui->maskCounnter(), 0);
}

// Brings an animated screen into a state: Default (template not yet arrived), ResumeStart (open
// clip playing), Resume, PauseStart (pause clip playing) or Pause.
class StateTableTest : public UiLayerFixture {
protected:
    // Follows the one path open, shown, paused and stops at the state asked for. The clip must end
    // before pause(), since a pause during the open clip is ignored. The notifications of the way
    // there stay in the log, so a test that compares the log calls takeLog() first.
    AnimatedProxy* screenIn(UiState state) {
        auto* proxy = ui->open<AnimatedProxy>();
        if (state == UiState::Default) return proxy;
        EXPECT_TRUE(loaded(proxy));
        if (state == UiState::ResumeStart) return proxy;
        clipsEnd();
        if (state == UiState::Resume) return proxy;
        proxy->pause();
        if (state == UiState::PauseStart) return proxy;
        clipsEnd();
        return proxy;
    }
};

enum class Request { Pause, Resume, Close };
// Where the screen is once the frames after the request ran out; Gone: removed.
enum class Outcome { Resume, Pause, Gone };

// Five states times three requests, one row each. A row gives the state read straight after the
// call and where the screen ends up. For example, Close in Resume reads PauseStart at once, while
// the close clip plays, and is Gone once it has ended.
TEST_F(StateTableTest, EveryRequestInEveryStateDoesWhatTheTableSays) {
    struct Case {
        UiState state;
        Request request;
        UiState rightAfter;
        Outcome settled;
    };
    const Case cases[] = {
        // Ignored: the template still arrives and the screen opens as ever.
        {UiState::Default, Request::Pause, UiState::Default, Outcome::Resume},
        {UiState::Default, Request::Resume, UiState::Default, Outcome::Resume},
        {UiState::Default, Request::Close, UiState::Default, Outcome::Gone},
        // A pause asked for during the open clip is lost: the screen ends up shown.
        {UiState::ResumeStart, Request::Pause, UiState::ResumeStart, Outcome::Resume},
        {UiState::ResumeStart, Request::Resume, UiState::ResumeStart, Outcome::Resume},
        {UiState::ResumeStart, Request::Close, UiState::ResumeStart, Outcome::Gone},
        {UiState::Resume, Request::Pause, UiState::PauseStart, Outcome::Pause},
        {UiState::Resume, Request::Resume, UiState::Resume, Outcome::Resume},
        {UiState::Resume, Request::Close, UiState::PauseStart, Outcome::Gone},
        {UiState::PauseStart, Request::Pause, UiState::PauseStart, Outcome::Pause},
        {UiState::PauseStart, Request::Resume, UiState::PauseStart, Outcome::Pause},
        {UiState::PauseStart, Request::Close, UiState::PauseStart, Outcome::Gone},
        {UiState::Pause, Request::Pause, UiState::Pause, Outcome::Pause},
        {UiState::Pause, Request::Resume, UiState::ResumeStart, Outcome::Resume},
        // Closed at once: the close start and finish run inside the call.
        {UiState::Pause, Request::Close, UiState::Pause, Outcome::Gone},
    };
    for (const Case& c : cases) {
        // Names the row in a failure by its enum numbers; the request is 0 for Pause, 1 for Resume
        // and 2 for Close.
        SCOPED_TRACE("state " + std::to_string(static_cast<int>(c.state)) + ", request " +
                     std::to_string(static_cast<int>(c.request)));
        AnimatedProxy* proxy = screenIn(c.state);
        ASSERT_EQ(proxy->uiState(), c.state);
        engine::Handle<BaseUiProxy> handle(proxy);
        switch (c.request) {
        case Request::Pause: proxy->pause(); break;
        case Request::Resume: proxy->resume(); break;
        case Request::Close: proxy->close(); break;
        }
        // Read through the raw pointer even after a close, so a proxy has to outlive the close()
        // call itself; its removal shows only once frames have run.
        EXPECT_EQ(proxy->uiState(), c.rightAfter);
        // A screen in Default still waits for its template, so that has to come before any clip
        // time is counted. The handle is asked first because a closed screen may be gone already.
        if (handle && c.state == UiState::Default) {
            EXPECT_TRUE(loaded(proxy));
        }
        // Twice the clip time: a close that waits for a running clip then plays its own.
        clipsEnd();
        clipsEnd();
        switch (c.settled) {
        case Outcome::Gone: EXPECT_FALSE(handle); break;
        case Outcome::Resume:
            ASSERT_TRUE(handle);
            EXPECT_EQ(handle->uiState(), UiState::Resume);
            break;
        case Outcome::Pause:
            ASSERT_TRUE(handle);
            EXPECT_EQ(handle->uiState(), UiState::Pause);
            break;
        }
        EXPECT_EQ(ui->maskCounnter(), 0);
        // The next row opens the same class again, so this row's screen has to be gone first, and
        // the count back at 0, or a fault in one row would show up in another.
        if (handle) handle->close();
        clipsEnd();
        clipsEnd();
        EXPECT_FALSE(handle);
        EXPECT_EQ(ui->maskCounnter(), 0);
    }
}

TEST_F(StateTableTest, CloseInDefaultRemovesTheScreenWithoutHooksAndALateTemplateShowsNothing) {
    AnimatedProxy* proxy = screenIn(UiState::Default);
    engine::Handle<BaseUiProxy> handle(proxy);
    proxy->close();
    EXPECT_TRUE(proxy->isClosing);
    // Wait well past the time the template takes to arrive.
    framesUntil([&] { return !handle; });
    // Extra frames after the removal, so that a template arriving late would have had time to
    // create a view or notify someone.
    frames(30);
    EXPECT_FALSE(handle);
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(viewsCreated(), 0);
    EXPECT_EQ(ui->maskCounnter(), 0);
}

TEST_F(StateTableTest, CloseDuringTheOpenClipCompletesTheOpenThenPlaysTheCloseClipAtOnce) {
    // The close is only remembered while the open clip plays: nothing is notified and the state
    // stays ResumeStart until the clip ends.
    AnimatedProxy* proxy = screenIn(UiState::ResumeStart);
    takeLog();
    proxy->close();
    EXPECT_TRUE(takeLog().empty());
    // Up to the frame the open clip ends.
    ASSERT_TRUE(framesUntil([&] { return proxy->uiState() != UiState::ResumeStart; }));
    // Open finish and close start happen within one frame, so a look between frames goes from
    // ResumeStart straight to PauseStart and never finds Resume.
    EXPECT_EQ(proxy->uiState(), UiState::PauseStart);
    EXPECT_EQ(takeLog(),
              (Log{"view.onUiResumeFinish", "EVENT_UI_RESUME_FINISH", "view.onUiOpenFinish", "EVENT_UI_OPEN_FINISH",
                   "view.onUiCloseStart", "EVENT_UI_CLOSE_START", "EVENT_UI_PAUSE_START", "view.onUiPauseStart"}));
    EXPECT_TRUE(proxy->baseUi->anim->isPlaying(BaseUi::ANIM_CLOSE));
}

TEST_F(StateTableTest, CloseOnAPausedScreenFiresCloseStartAndFinishOnlyAndNeverShowsIt) {
    AnimatedProxy* proxy = screenIn(UiState::Pause);
    engine::Handle<BaseUiProxy> handle(proxy);
    engine::Node* view = proxy->baseUi->node();
    takeLog();
    proxy->close();
    // No pause notifications: the screen is paused already, so the close has nothing to hide and
    // no clip to play.
    EXPECT_EQ(takeLog(),
              (Log{"view.onUiCloseStart", "EVENT_UI_CLOSE_START", "view.onUiCloseFinish", "EVENT_UI_CLOSE_FINISH"}));
    EXPECT_FALSE(view->activeSelf());
    EXPECT_FALSE(proxy->baseUi->anim->isPlaying());
    EXPECT_EQ(ui->maskCounnter(), 0);
    frames(1);
    EXPECT_FALSE(handle);
}

TEST_F(StateTableTest, CloseDuringThePauseClipClosesWhenThePauseEnds) {
    AnimatedProxy* proxy = screenIn(UiState::PauseStart);
    engine::Handle<BaseUiProxy> handle(proxy);
    takeLog();
    proxy->close();
    EXPECT_TRUE(takeLog().empty());
    clipsEnd();
    // The pause under way serves as the close's own, so no second clip plays. The whole close runs
    // between the proxy's pause finish and the view's, which is why view.onUiPauseFinish still
    // comes last.
    EXPECT_EQ(takeLog(), (Log{"EVENT_UI_PAUSE_FINISH", "view.onUiCloseStart", "EVENT_UI_CLOSE_START", "view.onUiCloseFinish",
                              "EVENT_UI_CLOSE_FINISH", "view.onUiPauseFinish"}));
    EXPECT_FALSE(handle);
    EXPECT_EQ(ui->maskCounnter(), 0);
}

TEST_F(StateTableTest, ASecondCloseDoesNothingAndTheCloseCallbackRunsOnce) {
    for (UiState state : {UiState::Default, UiState::ResumeStart, UiState::Resume, UiState::PauseStart, UiState::Pause}) {
        SCOPED_TRACE(static_cast<int>(state));
        AnimatedProxy* proxy = screenIn(state);
        engine::Handle<BaseUiProxy> handle(proxy);
        int closeCalls = 0;
        // Opening the screen again by hand gives it the close callback without disturbing the
        // state it is in.
        proxy->open([&closeCalls] { ++closeCalls; });
        proxy->close();
        const Log afterFirst = takeLog();
        proxy->close();
        EXPECT_TRUE(takeLog().empty());
        // Checked before any further frame: the callback runs within close(), not when the close
        // clip ends or the proxy is removed.
        EXPECT_EQ(closeCalls, 1);
        clipsEnd();
        clipsEnd();
        EXPECT_FALSE(handle);
        EXPECT_EQ(closeCalls, 1);
        // Each close start was matched by one close finish.
        Log all = afterFirst;
        const Log rest = takeLog();
        all.insert(all.end(), rest.begin(), rest.end());
        // Compares the two counts with each other, not with one, because a close in Default
        // notifies nobody and gives 0 and 0.
        EXPECT_EQ(std::count(all.begin(), all.end(), "EVENT_UI_CLOSE_START"),
                  std::count(all.begin(), all.end(), "EVENT_UI_CLOSE_FINISH"));
        EXPECT_EQ(ui->maskCounnter(), 0);
    }
}

TEST_F(BaseUiLifecycleTest, TheMaskCounterComesBackToWhereItBeganAfterAnySequenceOfTransitions) {
    // Not zero at the start: the counting is relative.
    ui->setMaskCounnter(3);
    auto* a = ui->open<AnimatedProxy>();
    auto* b = ui->open<StaticProxy>();
    ASSERT_TRUE(loaded(a));
    ASSERT_TRUE(loaded(b));
    // The animated screen's clip is still playing, so its open and resume starts are not yet taken
    // back.
    EXPECT_GT(ui->maskCounnter(), 3);
    clipsEnd();
    EXPECT_EQ(ui->maskCounnter(), 3);

    // Each step starts from a settled state, as the clips end between steps. The order covers both
    // ways out: b closes while shown, a while paused, and neither is touched after its close.
    const std::vector<std::function<void()>> steps = {
        [&] { a->pause(); },  [&] { b->pause(); }, [&] { a->resume(); }, [&] { b->resume(); }, [&] { a->pause(); },
        [&] { a->resume(); }, [&] { b->close(); }, [&] { a->pause(); },  [&] { a->close(); },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        clipsEnd();
        EXPECT_EQ(ui->maskCounnter(), 3);
        // Three counts from the start are still held, so the mask stays up although no transition
        // is running.
        EXPECT_TRUE(ui->objMask->activeSelf());
    }
    ui->setMaskCounnter(0);
    EXPECT_FALSE(ui->objMask->activeSelf());
}

TEST_F(BaseUiLifecycleTest, EveryTransitionAddsOneAtItsStartAndTakesOneAtItsEnd) {
    auto* proxy = openLoaded<AnimatedProxy>();
    clipsEnd();
    // A pause or resume on its own counts 1; open and close reach 2 only because they contain one.
    proxy->pause();
    EXPECT_EQ(ui->maskCounnter(), 1);
    EXPECT_TRUE(ui->objMask->activeSelf());
    clipsEnd();
    EXPECT_EQ(ui->maskCounnter(), 0);
    proxy->resume();
    EXPECT_EQ(ui->maskCounnter(), 1);
    clipsEnd();
    EXPECT_EQ(ui->maskCounnter(), 0);
    // Close from Resume: close start and pause start.
    proxy->close();
    EXPECT_EQ(ui->maskCounnter(), 2);
    clipsEnd();
    EXPECT_EQ(ui->maskCounnter(), 0);
}

TEST_F(BaseUiLifecycleTest, ScreenEventsCarryTheirProxyOnTheTypedChannel) {
    auto* proxy = openLoaded<StaticProxy>();
    ASSERT_FALSE(eventProxies.empty());
    for (const auto& [name, p] : eventProxies) EXPECT_EQ(p, proxy) << name;
    EXPECT_GT(MrEvent::GetInstance()->listenerCount(MrEvent::channelKey<BaseUiProxy>(MrUi::EVENT_UI_OPEN_START)), 0u);
    // The key is the event's name, a dash and the payload's type name, so listeners for the same
    // event with another payload type sit on another channel.
    EXPECT_EQ(MrEvent::channelKey<BaseUiProxy>(MrUi::EVENT_UI_OPEN_START), "EVENT_UI_OPEN_START-BaseUiProxy");
}

TEST_F(BaseUiLifecycleTest, AScreenWhoseTemplateDoesNotExistStaysInDefaultAndClosesCleanly) {
    // Has to exist before the open, since the failure is logged during the frames that follow.
    engine::LogCapture log;
    auto* proxy = ui->open<MissingProxy>();
    engine::Handle<BaseUiProxy> handle(proxy);
    // The load ends (in failure) within a few frames; the screen stays waiting in Default.
    framesUntil([&] { return log.contains("ui/NoSuchScreen"); });
    frames(5);
    EXPECT_TRUE(log.contains("invalid resource. type:Template path:Resources/ui/NoSuchScreen"));
    EXPECT_EQ(proxy->uiState(), UiState::Default);
    EXPECT_FALSE(proxy->baseUi);
    // The failed screen still counts as open though it has no view, and it stays so until someone
    // closes it. No transition ever started, so the mask is not left showing.
    EXPECT_TRUE(ui->isOpen<MissingProxy>());
    EXPECT_EQ(ui->maskCounnter(), 0);
    EXPECT_FALSE(ui->objMask->activeSelf());
    EXPECT_TRUE(takeLog().empty());

    proxy->close();
    EXPECT_FALSE(ui->isOpen<MissingProxy>());
    frames(1);
    EXPECT_FALSE(handle);
    // Other screens still open and close as ever.
    auto* other = openLoaded<StaticProxy>();
    EXPECT_EQ(other->uiState(), UiState::Resume);
}

TEST_F(BaseUiLifecycleTest, ATemplateWithoutAViewIsReportedAndTheScreenStaysInDefault) {
    engine::LogCapture log;
    auto* proxy = ui->open<NoViewProxy>();
    framesUntil([&] { return log.contains("ui/NoView"); });
    // The template itself loads here, but without a view in it the same message is logged as for a
    // missing one.
    EXPECT_TRUE(log.contains("invalid resource. type:Template path:Resources/ui/NoView"));
    frames(1);
    EXPECT_EQ(proxy->uiState(), UiState::Default);
    // The placed copy was taken away again.
    EXPECT_EQ(proxy->node()->childCount(), 0u);
    EXPECT_EQ(ui->maskCounnter(), 0);
}

TEST_F(BaseUiLifecycleTest, AClipWithoutItsEndCallStillEndsItsTransitionWhenItStops) {
    auto* proxy = openLoaded<NoEndCallProxy>();
    EXPECT_EQ(proxy->uiState(), UiState::ResumeStart);
    // The end of a transition does not hang on the clip's call alone: the clip having stopped is
    // enough, otherwise the screen would stay in ResumeStart with the mask up.
    clipsEnd();
    EXPECT_EQ(proxy->uiState(), UiState::Resume);
    EXPECT_EQ(ui->maskCounnter(), 0);
    engine::Handle<BaseUiProxy> handle(proxy);
    proxy->close();
    clipsEnd();
    EXPECT_FALSE(handle);
    EXPECT_EQ(ui->maskCounnter(), 0);
}

TEST_F(BaseUiLifecycleTest, AStrayEndCallFinishesNothing) {
    auto* proxy = openLoaded<AnimatedProxy>();
    clipsEnd();
    takeLog();
    // An end call when no clip waits for one (a clip firing twice, a template calling it by hand).
    proxy->baseUi->anim_openAnimFinish();
    proxy->baseUi->anim_closeAnimFinish();
    // Taking these calls at face value would notify a second finish and take from a mask count
    // that is already 0.
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(proxy->uiState(), UiState::Resume);
    EXPECT_EQ(ui->maskCounnter(), 0);
}

TEST_F(BaseUiLifecycleTest, TheTemplateFillsTheProxysNodeAndTheViewFindsItsProxy) {
    auto* proxy = openLoaded<AnimatedProxy>();
    ASSERT_EQ(proxy->node()->childCount(), 1u);
    engine::Node* view = proxy->node()->child(0);
    EXPECT_EQ(view->getComponent<BaseUi>(), proxy->baseUi.get());
    EXPECT_EQ(proxy->baseUi->proxy.get(), proxy);
    auto* rect = view->getComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->offsetMin(), glm::vec2(0.0f));
    EXPECT_EQ(rect->offsetMax(), glm::vec2(0.0f));
    // Zero offsets alone do not prove that the view fills its parent: with all anchors at one
    // point they would give a size of zero. Equal sizes show that the anchors are stretched too.
    EXPECT_EQ(rect->size(), proxy->node()->getComponent<engine::RectTransform>()->size());
}

} // namespace
} // namespace ui_test
