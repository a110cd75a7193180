// UiGameStart: the start screen shown between levels over the level scene (layer Normal). It shows
// the gold and diamond balances, carries the three hammer upgrade cards, and leads to the level
// (the aiming display), the settings and the skins. Gold or diamonds paid while it is covered
// (level rewards, the offline reward, the lack-of-currency offers) fly in as a stream of coins or
// diamonds once the screen is back on top, and the counter counts up to the new balance as they
// land. That holds for a payment made while the screen was still loading too (the first reward
// after a launch): UiGameStartProxy keeps what the counters showed before it.
//
// The game screen opens or resumes it at each level reset after the first; PLAY pauses it, and
// the aiming display's pause button resumes it. Every open and resume refreshes the balances and
// the three cards.
#pragma once

#include <cstdint>

#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ComponentRegistry.h"
#include "screens/HammerUpgradeItem.h"
#include "ui/BaseUi.h"
#include "ui/ImageText.h"

namespace engine {
class Node;
}

class UiGameStart : public BaseUi {
public:
    static constexpr const char* SOUND_CLICK = "sound/click_yes";
    static constexpr const char* SOUND_REWARD_GOLD = "sound/reward_gold";
    static constexpr const char* SOUND_REWARD_DIAMOND = "sound/reward_diamond";
    static constexpr const char* GOLD_FORMAT = "{0:N1}";
    // Images in one currency flight.
    static constexpr int REWARD_ANIM_COUNT = 20;
    // Seconds the counters take to count to a new balance.
    static constexpr float COUNT_TIME = 0.5f;

    engine::Handle<ImageText> txtGold;
    engine::Handle<ImageText> txtDiamond;
    engine::Handle<HammerUpgradeItem> itemHit;
    engine::Handle<HammerUpgradeItem> itemSize;
    engine::Handle<HammerUpgradeItem> itemGold;
    // The balances the counters show now; they lag the real ones while counting.
    int64_t cachedGold = 0;
    int64_t cachedDiamond = 0;
    // Scatter of the flights' start points around the start node, in the screen's units.
    float rewardAnimPosRandom = 50;
    // Smallest scale of a flying image (the largest is 1).
    float rewardAnimScaleRandom = 0.6f;
    // Longest flight, in seconds; the shortest is half of it.
    float rewardAnimTimeRandom = 1;
    // Each container holds the flying images (its image children, cloned up to 20); the start
    // and end nodes mark where a flight begins and where it lands.
    engine::Handle<engine::Node> connGoldAnim;
    engine::Handle<engine::Node> goldAnimStart;
    engine::Handle<engine::Node> goldAnimEnd;
    engine::Handle<engine::Node> connDiaAnim;
    engine::Handle<engine::Node> diaAnimStart;
    engine::Handle<engine::Node> diaAnimEnd;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("txtGold", &UiGameStart::txtGold)
            .prop("txtDiamond", &UiGameStart::txtDiamond)
            .prop("itemHit", &UiGameStart::itemHit)
            .prop("itemSize", &UiGameStart::itemSize)
            .prop("itemGold", &UiGameStart::itemGold)
            .prop("rewardAnimPosRandom", &UiGameStart::rewardAnimPosRandom)
            .prop("rewardAnimScaleRandom", &UiGameStart::rewardAnimScaleRandom)
            .prop("rewardAnimTimeRandom", &UiGameStart::rewardAnimTimeRandom)
            .prop("connGoldAnim", &UiGameStart::connGoldAnim)
            .prop("goldAnimStart", &UiGameStart::goldAnimStart)
            .prop("goldAnimEnd", &UiGameStart::goldAnimEnd)
            .prop("connDiaAnim", &UiGameStart::connDiaAnim)
            .prop("diaAnimStart", &UiGameStart::diaAnimStart)
            .prop("diaAnimEnd", &UiGameStart::diaAnimEnd)
            .handler("event_runGame", &UiGameStart::event_runGame)
            .handler("event_setting", &UiGameStart::event_setting)
            .handler("event_skin", &UiGameStart::event_skin)
            .handler("event_upgradeHammerHit", &UiGameStart::event_upgradeHammerHit)
            .handler("event_upgradeHammerSize", &UiGameStart::event_upgradeHammerSize)
            .handler("event_upgradeHammerGold", &UiGameStart::event_upgradeHammerGold);
    }

    // Listens to the upgrade and reward events until onUiCloseStart.
    void onUiOpenStart() override;
    void onUiCloseStart() override;
    // At the open and at every resume: the balances without counting, then the three cards.
    void onUiResumeStart() override;

    // Pauses this screen and resumes the aiming display, or opens it when it is not open.
    void event_runGame();
    void event_setting();
    void event_skin();
    void event_upgradeHammerHit();
    void event_upgradeHammerSize();
    void event_upgradeHammerGold();

    // Shows the gold balance ("{0:N1}" with its unit); with useAnim it counts there in 0.5 s from
    // the value shown.
    void refreshGoldUi(bool useAnim);
    // The same for diamonds, shown as the plain decimal number.
    void refreshDiaUi(bool useAnim);
    // Gold was spent: count down to the balance.
    void decreaseGoldUi();
    void decreaseDiaUi();
    // Gold or diamonds arrived: the flight, run on the proxy so that it waits through a pause.
    void increaseGoldUi();
    void increaseDiaUi();

private:
    // The currency flight: waits until the screen is shown (Resume), flies 20 images from the
    // start node to the end node, and counts the counter up in the last COUNT_TIME of the
    // flight, so that it reaches the balance as the last image lands.
    static engine::Routine rewardAnim(engine::Handle<UiGameStart> self, bool isGold);
    void startRewardAnim(bool isGold);
    void showGold();
    void showDiamond();

    // The running count of each counter: a new count or a plain refresh replaces it, so that two
    // counts never write one counter.
    engine::Tween _goldTween;
    engine::Tween _diaTween;
    // Flights started and still waiting for the screen to be shown: while one waits, a resume
    // keeps the counter at the amount it shows instead of jumping to the balance.
    int _goldFlights = 0;
    int _diaFlights = 0;
};
