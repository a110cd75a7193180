#include "screens/UiGameStart.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "data/MrData.h"
#include "ui/MrUi.h"
#include "ui/UiCountUp.h"
#include "ui/UiGameExtension.h"
#include "ui/UiRewardFlight.h"
#include "ui/proxies/UiGameRunProxy.h"
#include "ui/proxies/UiGameStartProxy.h"
#include "ui/proxies/UiSettingProxy.h"
#include "ui/proxies/UiSkinProxy.h"

namespace {

// The events of the bus the screen answers, and how.
struct Subscription {
    const char* name;
    void (UiGameStart::*handler)();
};
// The one table drives both on and off, so whatever is subscribed at the open is removed again at
// the close with the same name and handler. A new event needs only a row here.
constexpr Subscription SUBSCRIPTIONS[] = {
    {GameEvent::HAMMER_UPGRADE_HIT, &UiGameStart::decreaseGoldUi},
    {GameEvent::HAMMER_UPGRADE_SIZE, &UiGameStart::decreaseGoldUi},
    {GameEvent::HAMMER_UPGRADE_GOLD, &UiGameStart::decreaseGoldUi},
    {GameEvent::LACK_REWARD_GOLD, &UiGameStart::increaseGoldUi},
    {GameEvent::OFFLINE_REWARD, &UiGameStart::increaseGoldUi},
    {GameEvent::LEVEL_REWARD_GOLD, &UiGameStart::increaseGoldUi},
    {GameEvent::LACK_REWARD_DIAMOND, &UiGameStart::increaseDiaUi},
    {GameEvent::LEVEL_REWARD_DIAMOND, &UiGameStart::increaseDiaUi},
};

} // namespace

// --- lifecycle -----------------------------------------------------------------------------

void UiGameStart::onUiOpenStart() {
    MrEvent* bus = MrEvent::GetInstance();
    for (const Subscription& s : SUBSCRIPTIONS) bus->on(s.name, this, s.handler);
    // Rewards paid while the template was loading: the counters start from the balances before
    // them, and the flights bring them in once the screen is shown.
    auto* start = dynamic_cast<UiGameStartProxy*>(proxy.get());
    if (!start) return;
    if (std::exchange(start->pendingGold, false)) {
        cachedGold = start->shownGold;
        increaseGoldUi();
    }
    if (std::exchange(start->pendingDiamond, false)) {
        cachedDiamond = start->shownDiamond;
        increaseDiaUi();
    }
}

void UiGameStart::onUiCloseStart() {
    MrEvent* bus = MrEvent::GetInstance();
    for (const Subscription& s : SUBSCRIPTIONS) bus->off(s.name, this, s.handler);
}

void UiGameStart::onUiResumeStart() {
    // A counter with a flight on its way keeps the amount it shows: the count runs up as the
    // images land.
    if (_goldFlights > 0)
        showGold();
    else
        refreshGoldUi(false);
    if (_diaFlights > 0)
        showDiamond();
    else
        refreshDiaUi(false);
    if (HammerUpgradeItem* item = itemHit.get()) item->set<ProtoHammerPower>();
    if (HammerUpgradeItem* item = itemSize.get()) item->set<ProtoHammerSize>();
    if (HammerUpgradeItem* item = itemGold.get()) item->set<ProtoHammerGold>();
}

// --- controls ------------------------------------------------------------------------------

void UiGameStart::event_runGame() {
    // Pausing instead of closing keeps the bus subscriptions, so rewards paid during the level
    // still reach this screen.
    pause();
    MrUi* ui = MrUi::GetInstance();
    if (ui->isOpen<UiGameRunProxy>())
        ui->resume<UiGameRunProxy>();
    else
        ui->open<UiGameRunProxy>(UiLayer::Normal);
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
}

void UiGameStart::event_setting() {
    MrUi::GetInstance()->open<UiSettingProxy>(UiLayer::Normal);
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
}

void UiGameStart::event_skin() {
    // The skin screen opens over this one without pausing it, and the diamonds a skin draw
    // spends are announced to no one: the counter catches up as the skin screen goes.
    if (UiSkinProxy* skins = MrUi::GetInstance()->open<UiSkinProxy>(UiLayer::Normal)) {
        // The start screen may be gone by the time the skin screen closes; the handle then gives
        // null, where a captured this would dangle.
        engine::Handle<UiGameStart> self(this);
        skins->cbUiCloseStart.add([self](BaseUiProxy&) {
            if (UiGameStart* start = self.get()) start->refreshDiaUi(true);
        });
    }
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
}

// Only passes the tap to the card. The gold counter is not touched here; it follows when a
// HAMMER_UPGRADE event arrives.
void UiGameStart::event_upgradeHammerHit() {
    if (HammerUpgradeItem* item = itemHit.get()) item->get<ProtoHammerPower>();
}

void UiGameStart::event_upgradeHammerSize() {
    if (HammerUpgradeItem* item = itemSize.get()) item->get<ProtoHammerSize>();
}

void UiGameStart::event_upgradeHammerGold() {
    if (HammerUpgradeItem* item = itemGold.get()) item->get<ProtoHammerGold>();
}

// --- counters ------------------------------------------------------------------------------

void UiGameStart::refreshGoldUi(bool useAnim) {
    const int64_t gold = MrData::GetInstance()->currGold();
    // One call serves both directions, since the target is simply the balance: with cachedGold at
    // 500 and a balance of 380, useAnim counts down from 500 to 380 within COUNT_TIME.
    UiCountUp::refresh(_goldTween, this, &UiGameStart::cachedGold, &UiGameStart::showGold, gold, COUNT_TIME, useAnim);
}

void UiGameStart::refreshDiaUi(bool useAnim) {
    const int64_t diamonds = MrData::GetInstance()->currDiamond();
    UiCountUp::refresh(_diaTween, this, &UiGameStart::cachedDiamond, &UiGameStart::showDiamond, diamonds, COUNT_TIME,
                       useAnim);
}

void UiGameStart::showGold() {
    UiGameExtension::setUnitText(txtGold.get(), static_cast<double>(cachedGold), GOLD_FORMAT);
    // The prices follow the balance the player sees, so one turns plain as the count passes it.
    for (auto* item : {itemHit.get(), itemSize.get(), itemGold.get()})
        if (item) item->showPriceFor(cachedGold);
}

void UiGameStart::showDiamond() {
    if (ImageText* text = txtDiamond.get()) text->setText(std::to_string(cachedDiamond));
}

// The direction is not passed on: refreshGoldUi finds it from the balance itself.
void UiGameStart::decreaseGoldUi() { refreshGoldUi(true); }
void UiGameStart::decreaseDiaUi() { refreshDiaUi(true); }
void UiGameStart::increaseGoldUi() { startRewardAnim(true); }
void UiGameStart::increaseDiaUi() { startRewardAnim(false); }

// --- currency flight -----------------------------------------------------------------------

void UiGameStart::startRewardAnim(bool isGold) {
    ++(isGold ? _goldFlights : _diaFlights);
    // The view is hidden while paused, which would end a routine of its own; the proxy's node
    // stays active for the screen's whole life.
    engine::Component* owner = proxy ? static_cast<engine::Component*>(proxy.get()) : this;
    owner->startRoutine(rewardAnim(engine::Handle<UiGameStart>(this), isGold));
}

engine::Routine UiGameStart::rewardAnim(engine::Handle<UiGameStart> self, bool isGold) {
    while (self && self->uiState() != UiState::Resume) co_await engine::nextFrame();
    UiGameStart* view = self.get();
    if (!view) co_return;
    --(isGold ? view->_goldFlights : view->_diaFlights);

    const float longest = UiRewardFlight{.screen = view->node(),
                                         .holder = (isGold ? view->connGoldAnim : view->connDiaAnim).get(),
                                         .from = (isGold ? view->goldAnimStart : view->diaAnimStart).get(),
                                         .to = (isGold ? view->goldAnimEnd : view->diaAnimEnd).get(),
                                         .count = REWARD_ANIM_COUNT,
                                         .spread = view->rewardAnimPosRandom,
                                         .minScale = view->rewardAnimScaleRandom,
                                         .longestTime = view->rewardAnimTimeRandom}
                              .launch();
    MrAudio::GetInstance()->playSound(isGold ? SOUND_REWARD_GOLD : SOUND_REWARD_DIAMOND);

    // The count ends as the last image lands, so the counter runs up while they arrive.
    co_await engine::seconds(std::max(0.0f, longest - COUNT_TIME));
    if (UiGameStart* shown = self.get()) {
        if (isGold)
            shown->refreshGoldUi(true);
        else
            shown->refreshDiaUi(true);
    }
}
