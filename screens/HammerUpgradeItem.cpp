#include "screens/HammerUpgradeItem.h"

#include <string>

#include "core/CommonExtension.h"
#include "core/GameAd.h"
#include "core/GameExtension.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/VaskSdkUtil.h"
#include "ui/MrUi.h"
#include "ui/UiGameExtension.h"
#include "ui/UiPriceLook.h"
#include "ui/proxies/UiLackGoldProxy.h"

namespace {

// The placement that announces a track's open offer.
GameAd offerShownAd(HammerTrack track) {
    switch (track) {
    case HammerTrack::Power: return GameAd::On_HammerUpgradePowerReward;
    case HammerTrack::Size: return GameAd::On_HammerUpgradeSizeReward;
    case HammerTrack::Gold: return GameAd::On_HammerUpgradeGoldReward;
    }
    return GameAd::On_HammerUpgradePowerReward;
}

// The rewarded placement that pays a track's free grade.
GameAd offerTakenAd(HammerTrack track) {
    switch (track) {
    case HammerTrack::Power: return GameAd::Click_HammerUpgradePowerReward;
    case HammerTrack::Size: return GameAd::Click_HammerUpgradeSizeReward;
    case HammerTrack::Gold: return GameAd::Click_HammerUpgradeGoldReward;
    }
    return GameAd::Click_HammerUpgradePowerReward;
}

} // namespace

void HammerUpgradeItem::refresh(HammerTrack track) {
    MrData* data = MrData::GetInstance();
    const bool isMax = data->isMaxHammerGrade(track);
    const int32_t grade = data->hammerGrade(track);
    const int64_t cost = data->hammerUpgradeCost(track);

    // The marker is asked for once: the refresh that shows it also spends the request.
    if (track == HammerTrack::Power) {
        if (engine::Node* guide = objGuide.get()) guide->setActive(data->isGuideHammerPower());
        data->setGuideHammerPower(false);
    }

    isReward = data->isHammerRewardOpen(track);
    if (engine::Text* t = txtGrade.get()) t->setText(std::to_string(grade));
    UiGameExtension::setUnitText(txtCost.get(), static_cast<double>(cost), COST_FORMAT);

    if (engine::Button* button = btnGrade.get()) {
        button->setInteractable(!isMax);
        const int look = isMax ? UPGRADE_TYPE_MAX : isReward ? UPGRADE_TYPE_REWARD : UPGRADE_TYPE_GOLD;
        CommonExtension::SetActiveBitInner(button, int64_t{1} << look);
    }
    if (engine::Node* tag = objTag.get()) tag->setActive(!isMax && isReward);
    _shownCost = isMax || isReward ? -1 : cost;
    applyPriceLook();

    // Announced whenever the offer is open, the last grade included.
    if (isReward) GameExtension::CreateAd(VaskSdkUtil::GetInstance(), offerShownAd(track));
}

void HammerUpgradeItem::showPriceFor(int64_t gold) {
    _shownGold = gold;
    applyPriceLook();
}

void HammerUpgradeItem::applyPriceLook() {
    const int64_t gold = _shownGold >= 0 ? _shownGold : MrData::GetInstance()->currGold();
    engine::Node* look = nullptr;
    if (engine::Button* button = btnGrade.get()) {
        const auto looks = button->node()->children();
        if (looks.size() > UPGRADE_TYPE_GOLD) look = looks[UPGRADE_TYPE_GOLD];
    }
    // Only the gold look carries a price; the others never show one.
    UiPriceLook::apply(txtCost.get(), look, _shownCost < 0 || gold >= _shownCost);
}

void HammerUpgradeItem::press(HammerTrack track) {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    if (track == HammerTrack::Power)
        if (engine::Node* guide = objGuide.get()) guide->setActive(false);
    // The button is off at the last grade; a press from anywhere else must not take gold or
    // show an advertisement for a grade that does not exist.
    if (MrData::GetInstance()->isMaxHammerGrade(track)) return;
    if (isReward)
        askForReward(track);
    else
        buyWithGold(track);
}

void HammerUpgradeItem::buyWithGold(HammerTrack track) {
    switch (MrData::GetInstance()->buyHammerGrade(track)) {
    case MrData::UpgradeResult::Upgraded: break;
    case MrData::UpgradeResult::LackGold:
        // Nothing was charged: the offer of the missing gold instead.
        MrUi::GetInstance()->open<UiLackGoldProxy>(UiLayer::Normal);
        return;
    case MrData::UpgradeResult::MaxGrade: return;
    }
    refresh(track);
    MrEvent::GetInstance()->dispatch(MrData::hammerUpgradeEvent(track));
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::Click_HammerUpgradeGold);
    MrAudio::GetInstance()->playSound(SOUND_UPGRADE);
    if (engine::Animation* burst = grainGold.get()) burst->play();
}

void HammerUpgradeItem::askForReward(HammerTrack track) {
    if (isAnim) return;
    isAnim = true;
    engine::Handle<HammerUpgradeItem> self(this);
    // One grade for one advertisement, however often the host answers.
    GameExtension::CreateRewardAd(VaskSdkUtil::GetInstance(), offerTakenAd(track),
                                  [self, track](bool success) { onRewardAnswer(self, track, success); });
}

void HammerUpgradeItem::onRewardAnswer(engine::Handle<HammerUpgradeItem> self, HammerTrack track, bool success) {
    if (success) {
        MrData::GetInstance()->takeHammerReward(track);
        if (HammerUpgradeItem* item = self.get()) item->refresh(track);
        MrEvent::GetInstance()->dispatch(MrData::hammerUpgradeEvent(track));
    } else {
        UiGameExtension::toastNoAd();
    }
    if (HammerUpgradeItem* item = self.get()) item->isAnim = false;
}
