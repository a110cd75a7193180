/*
 * Snapshots both balances in awake and subscribes one handler per currency; the handlers raise a
 * flag only while baseUi is null, and onDestroy removes the same subscriptions.
 */
#include "ui/proxies/UiGameStartProxy.h"

#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "data/MrData.h"

namespace {

// awake and onDestroy both walk these arrays, so an event added here is subscribed and
// unsubscribed alike.
constexpr const char* GOLD_EVENTS[] = {GameEvent::LEVEL_REWARD_GOLD, GameEvent::OFFLINE_REWARD, GameEvent::LACK_REWARD_GOLD};
constexpr const char* DIAMOND_EVENTS[] = {GameEvent::LEVEL_REWARD_DIAMOND, GameEvent::LACK_REWARD_DIAMOND};

} // namespace

void UiGameStartProxy::awake() {
    MrData* data = MrData::GetInstance();
    shownGold = data->currGold();
    shownDiamond = data->currDiamond();
    MrEvent* bus = MrEvent::GetInstance();
    for (const char* e : GOLD_EVENTS) bus->on(e, this, &UiGameStartProxy::onGoldPaid);
    for (const char* e : DIAMOND_EVENTS) bus->on(e, this, &UiGameStartProxy::onDiamondPaid);
}

void UiGameStartProxy::onDestroy() {
    MrEvent* bus = MrEvent::PeekInstance();
    // Without a bus there is nothing to unsubscribe from.
    if (!bus) return;
    for (const char* e : GOLD_EVENTS) bus->off(e, this, &UiGameStartProxy::onGoldPaid);
    for (const char* e : DIAMOND_EVENTS) bus->off(e, this, &UiGameStartProxy::onDiamondPaid);
}

// Once the view is there it hears the payments itself.
void UiGameStartProxy::onGoldPaid() {
    // A flag, not a sum: two early payments still leave one true.
    if (!baseUi) pendingGold = true;
}

void UiGameStartProxy::onDiamondPaid() {
    if (!baseUi) pendingDiamond = true;
}
