/*
 * Deals the reward cells, opens them for keys and pays what they hold. A tap runs openCell, which
 * spends the key; after the tap clip, onCellOpened reveals the icon, drops the cell from the deal
 * and passes its reward to pay. keyRewardCells and keyRewardList run in parallel, so an entry must
 * leave both at the same index. isAniming locks the cells and the offer across the delays:
 * openCell sets it, onCellOpened clears it, and flyIn sets it again for gold or diamonds.
 * refreshCtrUi works out the controls from the cells and keys left, so it has to run after either
 * changes.
 */
#include "screens/UiResultKey.h"

#include <algorithm>
#include <string>

#include "core/CommonExtension.h"
#include "core/GameEvent.h"
#include "core/GameExtension.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/Saturating.h"
#include "core/VaskSdkUtil.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/scene/Node.h"
#include "engine/time/Random.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "ui/MrUi.h"
#include "ui/UiCountUp.h"
#include "ui/UiGameExtension.h"
#include "ui/UiRewardFlight.h"
#include "ui/proxies/UiResultSkinProxy.h"

namespace {

void setShown(const engine::Handle<engine::Node>& node, bool shown) {
    // A handle that yields no node is skipped, so a control the template leaves out does no harm
    // here.
    if (engine::Node* n = node.get()) n->setActive(shown);
}

// The cell's clip player: the Animation on the cell's own node, else the first one below it.
engine::Animation* playerOf(RandomSlotCell* cell) {
    if (auto* own = cell->getComponent<engine::Animation>()) return own;
    return cell->node()->getComponentInChildren<engine::Animation>(true);
}

// The cell's burst: the engine's particles are drawn in the 3D pass, under the UI, so the burst
// of an opened cell is a clip on a node of its own below the cell.
engine::Animation* burstOf(RandomSlotCell* cell, const engine::Animation* player) {
    // The first Animation that is not the player counts as the burst. A cell without a second one
    // gives nullptr, and onCellOpened then plays no burst.
    for (engine::Animation* a : cell->node()->getComponentsInChildren<engine::Animation>(true))
        if (a != player) return a;
    return nullptr;
}

void announce(GameAd placement) { GameExtension::CreateAd(VaskSdkUtil::GetInstance(), placement); }

} // namespace

// --- opening ------------------------------------------------------------------------------

void UiResultKey::onUiOpenStart() {
    MrAudio::GetInstance()->playSound(SOUND_FORTUNE);
    MrData* data = MrData::GetInstance();

    // The skin every skin cell of this deal stands for: one of the key skins not yet owned.
    std::vector<const ProtoHammerSkin*> unowned;
    for (const ProtoHammerSkin& skin : data->hammerSkinList())
        if (skin.skintype() == SKIN_TYPE_KEY && !data->ownHammerSkin(skin.skinid())) unowned.push_back(&skin);
    // The result indexes the vector, so range must leave out its upper bound: one candidate gives
    // range(0, 1), which is index 0. The pick has to come before the deal, since the loop below
    // and iconOf both depend on it.
    randomHammerSkin = unowned.empty() ? nullptr : unowned[engine::Random::range(0, static_cast<int>(unowned.size()))];

    // The deal: each entry goes in at a random place, so the cells come in a random order.
    keyRewardList.clear();
    bestReward = nullptr;
    for (const ProtoKeyReward& reward : data->keyRewardList()) {
        // With no key skin left to win, skin rewards stay out of the deal, so no key is spent on a
        // cell that has nothing to give.
        if (reward.rewardtype() == REWARD_TYPE_SKIN && !randomHammerSkin) continue;
        // The + 1 allows the place after the last entry: with two rewards dealt, at is 0, 1 or 2,
        // and 2 appends.
        const int at = engine::Random::range(0, static_cast<int>(keyRewardList.size()) + 1);
        keyRewardList.insert(keyRewardList.begin() + at, &reward);
        // The comparison runs in table order, whatever place the entry got, and the strict > keeps
        // the earlier of two equals.
        if (!bestReward || reward.rewardquality() > bestReward->rewardquality()) bestReward = &reward;
        // Counted after the insertion, so skipped skin rewards take up no place; the table rows
        // after the ninth dealt reward are never looked at.
        if (static_cast<int>(keyRewardList.size()) >= MAX_CELL_COUNT) break;
    }

    if (bestReward) UiGameExtension::loadIcon(iconOf(*bestReward), imgBest.get(), false);

    keyRewardCells.clear();
    if (engine::Node* container = connGood.get()) {
        const auto cells = CommonExtension::CloneInner<RandomSlotCell>(container, static_cast<int>(keyRewardList.size()));
        // A template without a cell to clone deals nothing it cannot show.
        if (cells.size() < keyRewardList.size()) keyRewardList.resize(cells.size());
        // The button listeners hold handles and test both at the tap, so a tap after the view or
        // the cell is gone does nothing.
        engine::Handle<UiResultKey> self(this);
        for (size_t i = 0; i < cells.size(); ++i) {
            RandomSlotCell* cell = cells[i];
            const ProtoKeyReward& reward = *keyRewardList[i];
            keyRewardCells.emplace_back(cell);
            // Lock is the one state openCell accepts; onCellOpened moves the cell on to UnLock.
            cell->setCurrFrame(ResultKeyCellStatus::Lock);
            cell->setIsRandomActive(false);
            // A skin has no amount, so its label is emptied; a reward of 50 gold shows "50".
            if (ImageText* count = cell->txtCount.get())
                count->setText(reward.rewardtype() == REWARD_TYPE_SKIN ? std::string()
                                                                       : std::to_string(reward.rewardvalue()));
            // Hidden until onCellOpened switches it on, although its icon is already being loaded
            // below.
            if (engine::Image* good = cell->conGood.get()) good->node()->setActive(false);
            if (engine::Animation* player = playerOf(cell)) {
                // Each cell starts its wobble somewhere else in the loop, so they do not move in step.
                player->playQueued(ANIM_IDLE);
                if (engine::Animation::State* idle = player->state(ANIM_IDLE)) {
                    // Only the fraction shifts the wobble: 3.25 stands a quarter of the way into
                    // the loop.
                    idle->setNormalizedTime(engine::Random::range(0.0f, 5.0f));
                    player->sample();
                }
            }
            if (auto* button = cell->node()->getComponentInChildren<engine::Button>(true)) {
                engine::Handle<RandomSlotCell> target(cell);
                button->onClick.addListener([self, target] {
                    UiResultKey* view = self.get();
                    RandomSlotCell* c = target.get();
                    if (view && c) view->openCell(c);
                });
            }
            UiGameExtension::loadIcon(iconOf(reward), cell->imgGood.get(), true);
        }
    }

    if (ImageText* label = txtReward.get()) label->setText("+" + std::to_string(REWARD_KEY_COUNT));
    // Needs the dealt cells in keyRewardCells; with the list still empty it would show the closing
    // controls. The two balances appear at once, without counting up.
    refreshCtrUi();
    refreshDiaUi(false);
    refreshGoldUi(false);
}

std::string UiResultKey::iconOf(const ProtoKeyReward& reward) const {
    // The table record of a skin reward does not say which skip was drawn, so the icon comes from
    // randomHammerSkin. Every other reward uses its own.
    if (reward.rewardtype() == REWARD_TYPE_SKIN && randomHammerSkin) return iconPath(*randomHammerSkin);
    return iconPath(reward);
}

// --- cells --------------------------------------------------------------------------------

void UiResultKey::openCell(RandomSlotCell* cell) {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    MrData* data = MrData::GetInstance();
    // Each test must pass before the key is touched. The click sound has already played by then,
    // so a refused tap is still heard.
    if (!cell || isAniming || data->currKey() <= 0 || cell->currFrame() != static_cast<int>(ResultKeyCellStatus::Lock))
        return;
    // Only a cell still dealt can be opened: a face-down cell outside the deal pays nothing.
    const auto it = std::find(keyRewardCells.begin(), keyRewardCells.end(), cell);
    if (it == keyRewardCells.end()) return;

    // The lock and the key come first and the reward only after the clip, so a second tap during
    // the clip can neither spend another key nor open another cell.
    isAniming = true;
    data->setCurrKey(data->currKey() - 1);
    MrEvent::GetInstance()->dispatch(GameEvent::KEY_CHANGE);

    float tapLength = 0.0f;
    if (engine::Animation* player = playerOf(cell)) {
        // Ends the idle wobble, so the queued tap clip does not have to wait behind it.
        player->stop();
        player->playQueued(ANIM_TAP);
        tapLength = player->clipLength(ANIM_TAP);
    }
    engine::Handle<UiResultKey> self(this);
    engine::Handle<RandomSlotCell> target(cell);
    // Without a player tapLength stays 0 and the cell opens with no clip to wait for.
    CommonExtension::CallDelay(
        cell,
        [self, target] {
            UiResultKey* view = self.get();
            RandomSlotCell* c = target.get();
            if (view && c) view->onCellOpened(c);
        },
        tapLength);
}

void UiResultKey::onCellOpened(RandomSlotCell* cell) {
    // Cleared before pay() runs, so that it cannot undo the lock flyIn sets for a gold or diamond
    // flight.
    isAniming = false;
    cell->setCurrFrame(ResultKeyCellStatus::UnLock);
    if (engine::Image* good = cell->conGood.get()) good->node()->setActive(true);
    engine::Animation* player = playerOf(cell);
    if (player) player->playQueued(ANIM_ICON);
    if (engine::Animation* burst = burstOf(cell, player)) burst->play();

    const auto it = std::find(keyRewardCells.begin(), keyRewardCells.end(), cell);
    if (it == keyRewardCells.end()) return;
    // The index is taken before either erase, and both lists lose the same entry: opening the
    // second of three cells gives index 1 and leaves the first and third paired with their own
    // rewards. The reward pointer outlives the erase because the record belongs to MrData's table.
    const size_t index = static_cast<size_t>(it - keyRewardCells.begin());
    const ProtoKeyReward* reward = keyRewardList[index];
    keyRewardCells.erase(it);
    keyRewardList.erase(keyRewardList.begin() + static_cast<std::ptrdiff_t>(index));

    pay(*reward, *cell);
    // Comes after the erase and the spent key, so opening the last cell brings up the closing
    // controls, and spending the last key with cells left brings up the offer.
    refreshCtrUi();
    announce(GameAd::Click_ResultKeyClick);
}

// The balance or the skin is granted at once and the show follows, so closing the screen during a
// flight costs the player nothing.
void UiResultKey::pay(const ProtoKeyReward& reward, RandomSlotCell& cell) {
    MrData* data = MrData::GetInstance();
    switch (reward.rewardtype()) {
    case REWARD_TYPE_GOLD:
        // No event: the screens that follow show the new balance. The coins fly into this
        // screen's own gold counter.
        data->setCurrGold(Saturating::add(data->currGold(), reward.rewardvalue()));
        startRoutine(doIncreaseGoldUi(cell.node()));
        break;
    case REWARD_TYPE_DIAMOND:
        data->setCurrDiamond(Saturating::add(data->currDiamond(), reward.rewardvalue()));
        startRoutine(doIncreaseDiaUi(cell.node()));
        break;
    case REWARD_TYPE_SKIN:
        if (randomHammerSkin) {
            data->addOwnHammerSkin(randomHammerSkin->skinid());
            openSkinResult(*randomHammerSkin);
        }
        break;
    default: break;
    }
}

void UiResultKey::openSkinResult(const ProtoHammerSkin& skin) {
    auto* result = MrUi::GetInstance()->open<UiResultSkinProxy>(UiLayer::Normal);
    // The handler runs later, so it captures a pointer to the table record instead of a reference
    // to the parameter. cbSetSkin is also tested only then.
    const ProtoHammerSkin* shown = &skin;
    result->cbUiOpenStart.add([shown](BaseUiProxy& p) {
        BaseUi* view = p.baseUi.get();
        if (view && cbSetSkin) cbSetSkin(*view, *shown);
    });
}

// --- controls and diamonds ----------------------------------------------------------------

void UiResultKey::refreshCtrUi() {
    const size_t left = keyRewardCells.size();
    const int32_t keys = MrData::GetInstance()->currKey();
    // At most one of the three groups is shown: 4 cells and 2 keys give the key row, 4 cells and 0
    // keys the offer, 0 cells the closing controls whatever the keys.
    setShown(connKeys, left > 0 && keys > 0);
    setShown(connReward, left > 0 && keys <= 0);
    setShown(connConfirm, left == 0);
    if (engine::Node* row = connKeys.get()) {
        const auto toggles = CommonExtension::CloneInner<engine::Toggle>(row, REWARD_KEY_COUNT);
        // With 2 keys the first two toggles are on and the third is off; with 5 keys all of them
        // are on, as the row stops at REWARD_KEY_COUNT.
        for (size_t i = 0; i < toggles.size(); ++i) toggles[i]->setInteractable(static_cast<int32_t>(i) < keys);
    }
}

void UiResultKey::refreshDiaUi(bool useAnim) {
    const int64_t diamonds = MrData::GetInstance()->currDiamond();
    // The count-up moves cachedDiamond and calls showDiamond, which therefore prints the cached
    // amount and not MrData's balance.
    UiCountUp::refresh(_diaTween, this, &UiResultKey::cachedDiamond, &UiResultKey::showDiamond, diamonds, DIA_COUNT_TIME,
                       useAnim);
}

void UiResultKey::showDiamond() {
    if (ImageText* label = txtDiamond.get()) label->setText(std::to_string(cachedDiamond));
}

void UiResultKey::refreshGoldUi(bool useAnim) {
    const int64_t gold = MrData::GetInstance()->currGold();
    UiCountUp::refresh(_goldTween, this, &UiResultKey::cachedGold, &UiResultKey::showGold, gold, DIA_COUNT_TIME, useAnim);
}

void UiResultKey::showGold() { UiGameExtension::setUnitText(txtGold.get(), static_cast<double>(cachedGold), GOLD_FORMAT); }

engine::Routine UiResultKey::doIncreaseDiaUi(engine::Node* diaAnimStart) {
    return flyIn(diaAnimStart, connDiaAnim.get(), diaAnimEnd.get(), SOUND_REWARD_DIAMOND, &UiResultKey::refreshDiaUi);
}

engine::Routine UiResultKey::doIncreaseGoldUi(engine::Node* goldAnimStart) {
    return flyIn(goldAnimStart, connGoldAnim.get(), goldAnimEnd.get(), SOUND_REWARD_GOLD, &UiResultKey::refreshGoldUi);
}

engine::Routine UiResultKey::flyIn(engine::Node* start, engine::Node* holder, engine::Node* end, const char* sound,
                                   void (UiResultKey::*countUp)(bool)) {
    // Holds the lock for the whole flight, so no cell can be opened and no advertisement asked for
    // until the last image has landed.
    isAniming = true;
    const float longest = UiRewardFlight{.screen = node(),
                                         .holder = holder,
                                         .from = start,
                                         .to = end,
                                         .count = DIA_ANIM_COUNT,
                                         .spread = rewardAnimPosRandom,
                                         .minScale = rewardAnimScaleRandom,
                                         .longestTime = rewardAnimTimeRandom}
                              .launch();
    MrAudio::GetInstance()->playSound(sound);
    // The count starts as the first images can land (the shortest flight is half the longest
    // possible), so the label runs up while they arrive.
    const float firstLanding = std::min(longest, rewardAnimTimeRandom * 0.5f);
    co_await engine::seconds(firstLanding);
    (this->*countUp)(true);
    co_await engine::seconds(longest - firstLanding);
    // The label may still be counting: started at 0.5 s with DIA_COUNT_TIME 1 s, it runs until 1.5
    // s, past the end of the lock.
    isAniming = false;
}

// --- advertisement and closing ------------------------------------------------------------

void UiResultKey::event_reward() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    if (isAniming) return;
    // Locked until the answer arrives, so a second tap cannot ask for another advertisement;
    // onRewardAd unlocks on success and on failure.
    isAniming = true;
    engine::Handle<UiResultKey> self(this);
    GameExtension::CreateRewardAd(VaskSdkUtil::GetInstance(), GameAd::Click_ResultKeyReward, [self](bool succ) {
        if (UiResultKey* view = self.get()) view->onRewardAd(succ);
    });
}

void UiResultKey::onRewardAd(bool succ) {
    if (succ) {
        MrData* data = MrData::GetInstance();
        // The offer shows at 0 keys, so this normally makes 3, and refreshCtrUi then swaps the
        // offer for the key row.
        data->setCurrKey(Saturating::add32(data->currKey(), REWARD_KEY_COUNT));
        MrEvent::GetInstance()->dispatch(GameEvent::KEY_CHANGE);
        refreshCtrUi();
    } else {
        UiGameExtension::toastNoAd();
    }
    isAniming = false;
}

void UiResultKey::event_confirm() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    // The two closing handlers differ only in the placement they announce: this one for leaving
    // under the offer, event_close for the end of the deal.
    announce(GameAd::Click_ResultKeyNo);
    close();
}

void UiResultKey::event_close() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    announce(GameAd::Click_ResultKeyEnd);
    close();
}
