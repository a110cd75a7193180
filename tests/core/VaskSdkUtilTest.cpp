// The advertising bridge: requests to the host, the host's answers, queries, events, and what
// the player sees when the host is missing or failing.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/GameAd.h"
#include "core/GameExtension.h"
#include "core/VaskSdkUtil.h"
#include "engine/host/EngineMessages.h"
#include "engine/scene/Node.h"
#include "support/RecordingHost.h"
#include "support/TestEngine.h"

namespace {

using testing_support::RecordingHost;

// Starts the engine with its message system but without a host, so a test that skips installHost()
// exercises the missing-host path. The log is captured for the whole test, which lets a test also
// prove that nothing was logged.
class VaskSdkUtilTest : public testing_support::TestEngine {
protected:
    VaskSdkUtilTest() {
        engine::EngineSetup setup = engine::EngineSetup::none();
        // The host's answers travel as engine messages, so this system is needed for answer() to
        // reach the bridge.
        setup.messages = true;
        messages = addSystems(setup).messages;
    }

    // The engine owns the host; the returned pointer is borrowed for reading its records and
    // switching its failures.
    RecordingHost* installHost() { return engine.addSystem(std::make_unique<RecordingHost>()); }

    // The host's answer, sent as the host sends it, and given the frames to arrive.
    void answer(const std::string& result) {
        // The message is addressed by node name and method name, not by pointer, so the bridge
        // must exist under that name before an answer is posted.
        messages->post(VaskSdkUtil::CALLBACK_OBJ, VaskSdkUtil::CALLBACK_METHOD, result);
        frames(2);
    }

    // A result handler that writes down what it hears.
    std::function<void(bool)> recordInto(std::vector<bool>& heard) {
        // The handler holds a reference, so heard must live until the last answer that could still
        // reach the handler.
        return [&heard](bool ok) { heard.push_back(ok); };
    }

    engine::EngineMessages* messages = nullptr;
    engine::LogCapture log;
};

TEST_F(VaskSdkUtilTest, TheBridgeLivesOnAPersistentTopLevelNodeNamedForTheHostsCallbacks) {
    // An empty scene to switch to, so that the load below has something to replace the current one
    // with.
    world().registerScene("level", [](engine::Scene&) {});
    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->node()->name(), "VaskSdkUtil");
    EXPECT_EQ(bridge->node()->parent(), nullptr);
    EXPECT_EQ(VaskSdkUtil::GetInstance(), bridge);
    // A marker in the bridge's own state: finding it after the scene change proves that the same
    // object survived, not that a new one was made under the same name.
    bridge->callbackMap["kept"] = [](bool) {};

    world().loadSceneNow("level");
    frames(1);
    EXPECT_EQ(VaskSdkUtil::GetInstance(), bridge);
    EXPECT_EQ(world().findRoot("VaskSdkUtil"), bridge->node());
    EXPECT_EQ(bridge->callbackMap.count("kept"), 1u);
}

TEST_F(VaskSdkUtilTest, ADestroyedBridgeIsReplacedByAFreshOneOnNextUse) {
    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    bridge->node()->destroy();
    // The destruction is given a frame to be carried out before the slot is checked.
    frames(1);
    EXPECT_FALSE(VaskSdkUtil::instance);
    VaskSdkUtil* fresh = VaskSdkUtil::GetInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->node()->name(), "VaskSdkUtil");
    // The replacement starts without handlers; whatever waited on the old bridge is gone with it.
    EXPECT_TRUE(fresh->callbackMap.empty());
}

TEST_F(VaskSdkUtilTest, AnOlderBridgeGoingAwayLeavesTheNewerOneInPlace) {
    VaskSdkUtil* older = VaskSdkUtil::GetInstance();
    // A second bridge (say, from a template) takes the slot; the older one is then destroyed.
    VaskSdkUtil* newer = world().createNode("VaskSdkUtil")->addComponent<VaskSdkUtil>();
    // When the older bridge goes, it may empty the slot only if the slot still refers to itself.
    // Otherwise GetInstance() would find nothing and build a third bridge.
    older->node()->destroy();
    frames(1);
    EXPECT_EQ(VaskSdkUtil::GetInstance(), newer);
}

TEST_F(VaskSdkUtilTest, CreateAdAsksTheHostWithThePlacementAndTheCallbackAddress) {
    RecordingHost* host = installHost();
    VaskSdkUtil::GetInstance()->CreateAd("Click_OfflineReward", [](bool) {});
    // The enum overload sends the member's name as the placement, spelled exactly as in the enum,
    // and needs no handler.
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::On_ResultFailRevieve);
    ASSERT_EQ(host->shown.size(), 2u);
    EXPECT_EQ(host->shown[0].placement, "Click_OfflineReward");
    // The host is told the same node and method that answer() posts to, so the two ends must be
    // changed together.
    EXPECT_EQ(host->shown[0].callbackNode, "VaskSdkUtil");
    EXPECT_EQ(host->shown[0].callbackMethod, "OnAdCallback");
    EXPECT_EQ(host->shown[1].placement, "On_ResultFailRevieve");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(VaskSdkUtilTest, TheAnswersCodeDecidesTheResult) {
    struct Case {
        std::string answer;
        std::optional<bool> heard; // nullopt: the handler is not called
    };
    // The answer is split at the bars: the first part picks the handler and the second is the
    // code. No code at all or exactly "0" means success. The code is compared as text, so "00" and
    // " 0" fail although both would read as zero, and a third part is ignored. Names must match in
    // case too.
    const std::vector<Case> cases = {
        {"name|0", true},         {"name", true},       {"name|1", false},  {"name|00", false},  {"name| 0", false},
        {"name|0 ", false},       {"name|", false},     {"name|0|x", true}, {"name|1|0", false}, {"other|0", std::nullopt},
        {"Name|0", std::nullopt}, {"|0", std::nullopt},
    };
    installHost();
    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    for (const Case& c : cases) {
        std::vector<bool> heard;
        // Asking again in each round replaces the handler of the round before, whose heard vector
        // no longer exists.
        bridge->CreateAd("name", recordInto(heard));
        answer(c.answer);
        if (c.heard) {
            EXPECT_EQ(heard, std::vector<bool>{*c.heard}) << "answer \"" << c.answer << "\"";
        } else {
            EXPECT_TRUE(heard.empty()) << "answer \"" << c.answer << "\"";
        }
    }
    // Answers that match no handler pass silently as well.
    EXPECT_TRUE(log.lines().empty()) << "the bridge answers every OnAdCallback";
}

TEST_F(VaskSdkUtilTest, TheHandlerStaysAndHearsEveryAnswerUntilTheNextRequestReplacesIt) {
    installHost();
    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    std::vector<bool> first, second;
    bridge->CreateAd("Click_ResultSuccReward", recordInto(first));
    // The second request takes the placement's single slot before any answer has come, so the
    // first handler never hears one.
    bridge->CreateAd("Click_ResultSuccReward", recordInto(second));
    answer("Click_ResultSuccReward|0");
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<bool>{true});
    // An answer does not use the handler up; a second one reaches it again. CreateRewardAd is the
    // way to hear just one.
    answer("Click_ResultSuccReward|1");
    EXPECT_EQ(second, (std::vector<bool>{true, false}));
}

TEST_F(VaskSdkUtilTest, ARewardRequestHearsOnlyTheFirstAnswer) {
    installHost();
    std::vector<bool> heard;
    // Unlike plain CreateAd, this variant lets a single answer through, so a repeated success from
    // the host cannot pay the reward twice.
    GameExtension::CreateRewardAd(VaskSdkUtil::GetInstance(), GameAd::Click_ResultSuccReward, recordInto(heard));
    answer("Click_ResultSuccReward|0");
    answer("Click_ResultSuccReward|0");
    answer("Click_ResultSuccReward|1");
    EXPECT_EQ(heard, std::vector<bool>{true});

    // A new request of the placement is a new advertisement, heard once again.
    GameExtension::CreateRewardAd(VaskSdkUtil::GetInstance(), GameAd::Click_ResultSuccReward, recordInto(heard));
    // heard still holds the first round's true. This answer adds false and the next is dropped,
    // which gives {true, false}.
    answer("Click_ResultSuccReward|1");
    answer("Click_ResultSuccReward|0");
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST_F(VaskSdkUtilTest, ARequestWithoutAHandlerSilencesTheEarlierHandler) {
    installHost();
    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    std::vector<bool> heard;
    bridge->CreateAd("Click_LackGoldReward", recordInto(heard));
    // Leaving the handler out clears the slot instead of keeping the earlier one, so the answer to
    // this request cannot be taken for the answer to the previous.
    bridge->CreateAd("Click_LackGoldReward");
    answer("Click_LackGoldReward|0");
    EXPECT_TRUE(heard.empty());
}

TEST_F(VaskSdkUtilTest, AHandlerMayAskForTheSamePlacementAgain) {
    installHost();
    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    std::vector<bool> retry;
    int firstCalls = 0;
    // The request made inside this handler overwrites its own entry in the bridge's map, so the
    // bridge has to keep the running function alive until it returns.
    bridge->CreateAd("Click_OfflineReward", [&](bool ok) {
        ++firstCalls;
        // Replaces the handler that is running.
        if (!ok) bridge->CreateAd("Click_OfflineReward", recordInto(retry));
    });
    // This failure runs the first handler, which registers retry; the success that follows reaches
    // retry alone, so firstCalls stays at 1.
    answer("Click_OfflineReward|1");
    answer("Click_OfflineReward|0");
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(retry, std::vector<bool>{true});
}

TEST_F(VaskSdkUtilTest, WithoutAHostEveryCallFailsWithItsPrefixAndQueriesAnswerFalse) {
    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    struct Case {
        std::string prefix;
        std::function<void()> call;
    };
    // Each entry pairs a call with the prefix its log line must carry. Both forms of LogEvent, the
    // single value and the map, report under the same one.
    const std::vector<Case> cases = {
        {"Host-IsEnabledAd:", [&] { EXPECT_FALSE(bridge->IsEnabledAd("Switch_HammerUpgradeGoldRewardDelay_Extra_10")); }},
        {"Host-ShowAD:", [&] { bridge->CreateAd("On_UiGameMiss"); }},
        {"Host-LogEvent:", [&] { bridge->LogEvent("level", "3"); }},
        {"Host-LogEvent:",
         [&] {
             bridge->LogEvent("level", std::map<std::string, std::string>{{"n", "3"}});
         }},
    };
    for (const Case& c : cases) {
        // A capture of its own: the two event calls share a prefix, and a repeat is only counted.
        engine::LogCapture caseLog;
        c.call();
        // The line count is asserted before the first line is read.
        ASSERT_EQ(caseLog.lines().size(), 1u) << c.prefix;
        EXPECT_EQ(caseLog.lines()[0], c.prefix + "no host");
    }
}

TEST_F(VaskSdkUtilTest, WithoutAHostAScreenVisitLogsEachKindOfFailureOnceAndCountsTheRest) {
    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    // What one visit of a screen asks: announcements, its switches and an event.
    for (int i = 0; i < 4; ++i) {
        bridge->CreateAd("UiOpen_UiSkinProxy");
        EXPECT_FALSE(bridge->IsEnabledAd("Switch_HammerUpgradeGoldRewardDelay_Extra_10"));
    }
    bridge->LogEvent("level", "3");
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Host-ShowAD:no host", "Host-IsEnabledAd:no host", "Host-LogEvent:no host"}));
    // Cleared so that the comparison below sees the summary lines alone.
    log.clear();
    // Writes the held-back counts. LogEvent failed once, has nothing to repeat and so gets no
    // summary line.
    engine::Log::flushRepeats();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Host-IsEnabledAd:no host (repeated 3 times)",
                                                     "Host-ShowAD:no host (repeated 3 times)"}));
}

TEST_F(VaskSdkUtilTest, IsEnabledAdAnswersWhatTheHostSays) {
    RecordingHost* host = installHost();
    host->enabled = {"Switch_HammerUpgradePowerRewardDelay_Extra_30"};
    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    EXPECT_TRUE(bridge->IsEnabledAd("Switch_HammerUpgradePowerRewardDelay_Extra_30"));
    EXPECT_FALSE(bridge->IsEnabledAd("Switch_HammerUpgradePowerRewardDelay_Extra_31"));
    // The switch is still in the host's enabled set, but a query that fails answers false and is
    // logged, so an error cannot turn a feature on.
    host->failing = true;
    EXPECT_FALSE(bridge->IsEnabledAd("Switch_HammerUpgradePowerRewardDelay_Extra_30"));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Host-IsEnabledAd:host failed"}));
}

TEST_F(VaskSdkUtilTest, AFailedShowRequestTellsItsHandlerNoInTheNextFrameNotDuringTheCall) {
    RecordingHost* host = installHost();
    host->failing = true;
    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    std::vector<bool> heard;
    bridge->CreateAd("Click_SkinDiamondReward", recordInto(heard));
    EXPECT_TRUE(heard.empty()) << "called inside CreateAd, before the screen could mark itself busy";
    // The log line is written during the call, although the handler hears of the failure a frame
    // later.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Host-ShowAD:host failed"}));
    frames(1);
    EXPECT_EQ(heard, std::vector<bool>{false});
    frames(3);
    EXPECT_EQ(heard.size(), 1u) << "told once";
    // The refusal leaves the entry in the map, just as an ordinary answer does.
    EXPECT_EQ(bridge->callbackMap.count("Click_SkinDiamondReward"), 1u) << "the handler stays stored";
}

// No host is installed, so both requests fail within one frame, before either handler can be told.
// The first has lost its slot by then and must hear nothing, even when the second brings no
// handler to take its place.
TEST_F(VaskSdkUtilTest, OnlyTheLatestOfTwoFailedRequestsOfAPlacementIsTold) {
    struct Case {
        const char* name;
        bool secondHasHandler;
    };
    for (const Case c : {Case{"second with a handler", true}, Case{"second without one", false}}) {
        VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
        std::vector<bool> first, second;
        bridge->CreateAd("Click_ResultKeyReward", recordInto(first));
        bridge->CreateAd("Click_ResultKeyReward", c.secondHasHandler ? recordInto(second) : nullptr);
        frames(2);
        EXPECT_TRUE(first.empty()) << c.name;
        EXPECT_EQ(second, c.secondHasHandler ? std::vector<bool>{false} : std::vector<bool>{}) << c.name;
    }
}

TEST_F(VaskSdkUtilTest, AnAnnouncementThatFailsOnlyLogs) {
    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    bridge->CreateAd("UiOpen_UiSkinProxy");
    // Gives a postponed refusal time to run: with no handler stored there is nothing to call, and
    // calling an empty std::function would throw.
    frames(2);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Host-ShowAD:no host"}));
}

TEST_F(VaskSdkUtilTest, EventsReachTheHostWithTheirValuesInTheMapsOrder) {
    RecordingHost* host = installHost();
    VaskSdkUtil* bridge = VaskSdkUtil::GetInstance();
    bridge->LogEvent("level_start", "12");
    // swings is written first but arrives second, because std::map orders its entries by key.
    bridge->LogEvent("level_end", std::map<std::string, std::string>{{"swings", "3"}, {"level", "12"}});
    ASSERT_EQ(host->events.size(), 2u);
    EXPECT_EQ(host->events[0].key, "level_start");
    EXPECT_EQ(host->events[0].values, (std::vector<std::pair<std::string, std::string>>{{"", "12"}}));
    EXPECT_EQ(host->events[1].key, "level_end");
    EXPECT_EQ(host->events[1].values, (std::vector<std::pair<std::string, std::string>>{{"level", "12"}, {"swings", "3"}}));
}

TEST(GameAdTest, EveryMemberHasItsOwnNameAndValuesOutsideTheListReadAsNumbers) {
    std::set<std::string> names;
    // The set swallows duplicates, so two members sharing a name would leave fewer than 39.
    for (int32_t v = 0; v < GAME_AD_COUNT; ++v) names.insert(gameAdName(static_cast<GameAd>(v)));
    EXPECT_EQ(names.size(), 39u);
    // Spot checks at the ends and around the misspelt member, where an off-by-one would show.
    EXPECT_EQ(gameAdName(GameAd::Click_HammerUpgradeGold), "Click_HammerUpgradeGold");
    EXPECT_EQ(gameAdName(static_cast<GameAd>(17)), "On_ResultFailRevieve");
    EXPECT_EQ(gameAdName(static_cast<GameAd>(18)), "Click_ResultFailReward");
    EXPECT_EQ(gameAdName(static_cast<GameAd>(28)), "On_ResultSuccReward_Extra_");
    EXPECT_EQ(gameAdName(static_cast<GameAd>(38)), "Switch_HammerUpgradeGoldRewardDuration_Extra_");
    // 39 and -1 lie just outside the valid range of 0 to 38 and come back as plain decimal text.
    EXPECT_EQ(gameAdName(static_cast<GameAd>(39)), "39");
    EXPECT_EQ(gameAdName(static_cast<GameAd>(-1)), "-1");
}

} // namespace
