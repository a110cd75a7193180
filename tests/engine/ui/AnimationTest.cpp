// Animation clips: keyframed poses of a node and its children, played and queued by name, with a
// normalised time, calling functions of the nearest view by name when play passes their events.
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/ui/Animation.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TypeBuilder.h"
#include "UiFixture.h"

namespace {

using engine::Animation;
using engine::AnimationClip;

// A view that notes the clip events it is called with.
class ClipView : public engine::Component {
public:
    std::vector<std::string> calls;
    // Runs inside the handler, while the Animation is still dispatching its event, so a test can
    // start a clip from there. Left empty, it is skipped.
    std::function<void()> onOpenFinish;
    // Notes the call before running the callback, so "open" stays ahead of anything the callback
    // leads to.
    void anim_openAnimFinish() {
        calls.push_back("open");
        if (onOpenFinish) onOpenFinish();
    }
    void anim_closeAnimFinish() { calls.push_back("close"); }
    // Takes the event's "argument" text from the clip: "half" is noted as "mark:half".
    void anim_mark(const std::string& tag) { calls.push_back("mark:" + tag); }

    // The strings here are what a clip's "function" has to match for the call to arrive.
    // "anim_nobody" is left out, and the test of unanswered events depends on that.
    static void describe(engine::TypeBuilder<ClipView>& t) {
        t.handler("anim_openAnimFinish", &ClipView::anim_openAnimFinish)
            .handler("anim_closeAnimFinish", &ClipView::anim_closeAnimFinish)
            .handler("anim_mark", &ClipView::anim_mark);
    }
};

// Builds a clip from inline JSON. Tests look clips up by the "name" inside the JSON; the second
// argument is the same for every clip and plays no part in that.
std::shared_ptr<const AnimationClip> clip(const char* json) {
    return AnimationClip::parse(engine::TemplateJson::parse(json), "clip");
}

class AnimationTest : public testing_support::UiFixture {
protected:
    // Runs anew for each test, so ClipView is registered with the global registry repeatedly. The
    // view and the Animation share the node "screen", and curve paths start below it: "panel" is
    // its child.
    AnimationTest() {
        engine::ComponentRegistry::global().add<ClipView>("ClipView");
        screen = box("screen", nullptr, {0, 0}, {600, 800})->node();
        view = screen->addComponent<ClipView>();
        panel = box("panel", screen, {0, 0}, {400, 400})->node();
        anim = screen->addComponent<Animation>();
        // Gives no "length": the clip ends at 0.3 s, where its last key and its event are. It is
        // added first, which makes it the one that playAutomatically starts.
        anim->addClip(clip(R"({"name": "ui_open", "curves": [{"path": "panel", "property": "scale",
                                 "keys": [[0, 0.5], [0.3, 1]]}],
                               "events": [{"time": 0.3, "function": "anim_openAnimFinish"}]})"));
        // The curve has no path, so it drives the Animation's own node: the alpha of the
        // CanvasGroup on "screen".
        anim->addClip(clip(R"({"name": "ui_close", "length": 0.2,
                               "curves": [{"property": "alpha", "keys": [[0, 1], [0.2, 0]]}],
                               "events": [{"time": 0.2, "function": "anim_closeAnimFinish"}]})"));
        // Added after the clips, so addClip() must not need the component that a curve drives to
        // exist yet.
        screen->addComponent<engine::CanvasGroup>();
    }
    engine::Node* screen;
    engine::Node* panel;
    ClipView* view;
    Animation* anim;
};

TEST_F(AnimationTest, AClipAppliesItsStartAtOnceAndCallsItsEndFunctionOnceAtItsEnd) {
    ASSERT_TRUE(anim->play("ui_open"));
    // No frame shows the old pose.
    EXPECT_FLOAT_EQ(panel->localScale().x, 0.5f);
    // Nine frames of 1/60 s are half of the 0.3 s clip. With no ease given the scale runs
    // linearly: 0.5 + 0.5 × 0.5 = 0.75.
    frames(9); // 0.15 s
    EXPECT_NEAR(panel->localScale().x, 0.75f, 1e-3);
    EXPECT_NEAR(anim->state("ui_open")->normalizedTime(), 0.5f, 1e-3);
    EXPECT_TRUE(view->calls.empty());
    EXPECT_TRUE(anim->isPlaying("ui_open"));
    // The event lies on the clip's last instant, so the frame that ends the clip must still fire
    // it and apply the last key.
    frames(9); // 0.3 s: the end
    EXPECT_EQ(view->calls, std::vector<std::string>{"open"});
    EXPECT_FLOAT_EQ(panel->localScale().x, 1.0f);
    EXPECT_FALSE(anim->isPlaying());
    // Half a second more shows that a finished clip neither fires its event again nor restarts.
    frames(30);
    EXPECT_EQ(view->calls, std::vector<std::string>{"open"});
}

TEST_F(AnimationTest, AMissingClipStartsNothing) {
    // Something has to be playing, so that the failed calls below could disturb it if they stopped
    // the current clip before looking up the name.
    anim->play("ui_open");
    EXPECT_FALSE(anim->play("ui_missing"));
    EXPECT_FALSE(anim->playQueued("ui_missing"));
    EXPECT_TRUE(anim->isPlaying("ui_open"));
    EXPECT_FLOAT_EQ(anim->clipLength("ui_missing"), 0.0f);
    EXPECT_FLOAT_EQ(anim->clipLength("ui_close"), 0.2f);
}

TEST_F(AnimationTest, QueuedClipsPlayInTurnAndAnEndFunctionMayStartTheNext) {
    // With nothing playing, a queued clip starts at once; the second waits for its end.
    anim->playQueued("ui_open");
    anim->playQueued("ui_close");
    EXPECT_TRUE(anim->isPlaying("ui_open"));
    frames(18);
    EXPECT_EQ(view->calls, std::vector<std::string>{"open"});
    EXPECT_TRUE(anim->isPlaying("ui_close"));
    // Twelve frames are the 0.2 s of "ui_close". Its last pose stays after the end, so alpha is
    // still 0.
    frames(12);
    EXPECT_EQ(view->calls, (std::vector<std::string>{"open", "close"}));
    EXPECT_FLOAT_EQ(screen->getComponent<engine::CanvasGroup>()->alpha, 0.0f);

    // A handler of an end event plays another clip of the same Animation: it starts from its
    // beginning, and nothing of the old clip runs after it.
    view->calls.clear();
    // Called in the middle of the frame that ends "ui_open", so the Animation must cope with its
    // current clip being replaced during event dispatch.
    view->onOpenFinish = [this] { anim->play("ui_close"); };
    anim->play("ui_open");
    frames(18);
    EXPECT_TRUE(anim->isPlaying("ui_close"));
    // Time is still 0 because the new clip gets no share of the frame that started it. It
    // therefore needs its full twelve frames to reach its own event.
    EXPECT_FLOAT_EQ(anim->state("ui_close")->time, 0.0f);
    frames(12);
    EXPECT_EQ(view->calls, (std::vector<std::string>{"open", "close"}));
}

TEST_F(AnimationTest, NormalisedTimeSetsWhereALoopingClipIsAndWraps) {
    auto* rt = panel->getComponent<engine::RectTransform>();
    anim->addClip(clip(R"({"name": "tiaodong", "wrap": "loop", "length": 1,
                           "curves": [{"path": "panel", "property": "anchoredPosition", "keys": [[0, [0, 0]], [1, [100, 50]]]}],
                           "events": [{"time": 0.5, "function": "anim_mark", "argument": "half"}]})"));
    // The clip has to be started before its time is set; with nothing else playing, queueing does
    // that immediately.
    anim->playQueued("tiaodong");
    // Two whole rounds and a quarter. The pose uses only the fraction, 0.25 × 100 = 25, while
    // normalizedTime() keeps the whole rounds.
    anim->state("tiaodong")->setNormalizedTime(2.25f);
    frames(1);
    EXPECT_NEAR(rt->anchoredPosition().x, 25.0f + 100.0f / 60.0f, 1e-2);
    EXPECT_NEAR(anim->state("tiaodong")->normalizedTime(), 2.25f + 1.0f / 60.0f, 1e-4);
    // Setting the time fires nothing; playing past 2.5 and 3.5 does, once each.
    EXPECT_TRUE(view->calls.empty());
    // 76 frames in all since the jump: 2.25 + 76/60 ≈ 3.52, just past the second event at 3.5.
    frames(75);
    EXPECT_EQ(view->calls, (std::vector<std::string>{"mark:half", "mark:half"}));
    EXPECT_TRUE(anim->isPlaying("tiaodong"));
}

TEST_F(AnimationTest, CurvesDriveScaleAlphaColourActiveAndPlacementOfTheirNodes) {
    auto* image = panel->addComponent<engine::Image>();
    engine::Node* star = box("star", panel, {0, 0}, {50, 50})->node();
    anim->addClip(clip(R"({"name": "show", "length": 1, "curves": [
        {"path": "panel", "property": "color", "keys": [[0, [1, 0, 0, 1]], [1, [0, 0, 1, 0.5]]]},
        {"path": "panel/star", "property": "active", "keys": [[0, false], [0.5, true]]},
        {"path": "panel/star", "property": "rotation", "keys": [[0, 0], [1, 90]]},
        {"path": "panel/star", "property": "sizeDelta", "ease": "Step", "keys": [[0, [50, 50]], [0.75, [80, 80]]]},
        {"path": "panel/star", "property": "scale", "ease": "OutQuad", "keys": [[0, [0, 0, 1]], [1, [2, 2, 1]]]}]})"));
    // The first pose hides the star at once. Its curves must keep reaching it while it is
    // inactive, or nothing could switch it on again.
    anim->play("show");
    EXPECT_FALSE(star->activeSelf());
    // Half way, red is 0.5 and alpha is (1 + 0.5) / 2 = 0.75. The "active" key at 0.5 counts as
    // reached on this very frame.
    frames(30); // 0.5 s
    EXPECT_NEAR(image->color().r, 0.5f, 1e-3);
    EXPECT_NEAR(image->color().a, 0.75f, 1e-3);
    EXPECT_TRUE(star->activeSelf());
    EXPECT_NEAR(star->localEulerAngles().z, 45.0f, 1e-2);
    EXPECT_EQ(star->getComponent<engine::RectTransform>()->sizeDelta(), glm::vec2(50, 50));
    // Out-quad gives 1 - (1 - 0.5)² = 0.75 of the way from 0 to 2.
    EXPECT_NEAR(star->localScale().x, 2.0f * 0.75f, 1e-3); // out-quad at half way
    // Fifty frames are 0.83 s, past the step key at 0.75; until then the size held its old value
    // without blending.
    frames(20);
    EXPECT_EQ(star->getComponent<engine::RectTransform>()->sizeDelta(), glm::vec2(80, 80));
}

TEST_F(AnimationTest, AnEventNoViewAnswersIsReportedWithTheClipAndTheNode) {
    anim->addClip(clip(R"({"name": "odd", "events": [{"time": 0, "function": "anim_nobody"}]})"));
    // Must exist before play(), since the event at time 0 may be reported as soon as the clip
    // starts.
    engine::LogCapture log;
    anim->play("odd");
    frames(1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("\"odd\""), std::string::npos);
    EXPECT_NE(log.lines()[0].find("anim_nobody"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("Canvas/screen"), std::string::npos);
}

TEST_F(AnimationTest, APlayAutomaticallyAnimationStartsItsFirstClipWhenEnabled) {
    // Enabling is the moment under test: the Animation was added to an active node with the flag
    // not yet set, so the node goes off and on again.
    screen->setActive(false);
    anim->playAutomatically = true;
    screen->setActive(true);
    EXPECT_TRUE(anim->isPlaying("ui_open"));
    // Hidden, it stops advancing.
    screen->setActive(false);
    // Half a second is longer than the clip's 0.3 s, so "open" would be noted if a hidden
    // Animation advanced. No frame runs after showing it again, which keeps the check about the
    // hidden time alone.
    frames(30);
    screen->setActive(true);
    EXPECT_TRUE(view->calls.empty());
}

} // namespace
