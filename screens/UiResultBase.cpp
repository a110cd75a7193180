/*
 * Carries out the steps that result screens share around their own payouts. A derived screen calls
 * captureLevel() first and then reads its amounts through cachedLevelInfo(). startRewardAd()
 * raises isAnim, and the answer travels through onAdAnswer() to the derived onRewardAd(), which
 * must lower the flag itself if the button is to work again.
 */
#include "screens/UiResultBase.h"


#include "core/GameExtension.h"
#include "core/MrAudio.h"
#include "core/VaskSdkUtil.h"
#include "data/LevelMap.pb.h"
#include "data/MrData.h"
#include "engine/scene/Node.h"
#include "engine/ui/Animation.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/ImageText.h"

// Callers need no null check: without a captured level they read the field defaults of protobuf's
// shared default instance.
const ProtoLevel& UiResultBase::cachedLevelInfo() const { return _level ? *_level : ProtoLevel::default_instance(); }

void UiResultBase::captureLevel() {
    // The level records live in MrData for the whole run and never change: keeping the record
    // itself keeps its amounts.
    _level = MrData::GetInstance()->levelInfo();
}

std::string UiResultBase::timesText(int64_t value) { return "x" + std::to_string(value); }

std::string UiResultBase::plusText(int64_t value) { return "+" + std::to_string(value); }

std::string UiResultBase::extraName(GameAd member, int32_t extra) { return gameAdName(member) + std::to_string(extra); }

std::string UiResultBase::extraOfLevelName(GameAd member, int32_t extra, int32_t level) {
    // Multiplier 5 on level 12 appends "5_OfLevel_12" to the member's name.
    return gameAdName(member) + std::to_string(extra) + "_OfLevel_" + std::to_string(level);
}

void UiResultBase::announce(const std::string& name) { VaskSdkUtil::GetInstance()->CreateAd(name); }

void UiResultBase::showRewardTime(ImageText* label, int32_t rewadExtra) {
    // A multiplier of exactly 9 still shows at once; 10 is left to playBigReward.
    if (!label || rewadExtra > BIG_REWARD_EXTRA) return;
    engine::Node* n = label->node();
    auto* group = n->getComponent<engine::CanvasGroup>();
    if (!group) group = n->addComponent<engine::CanvasGroup>();
    group->alpha = 1.0f;
}

void UiResultBase::playBigReward(engine::Animation* player, int32_t rewadExtra) {
    if (rewadExtra <= BIG_REWARD_EXTRA) return;
    if (player) {
        player->playAutomatically = true;
        player->playQueued(ANIM_FOCUS_EXTRA);
        player->playQueued(ANIM_FOCUS_EXTRA_2);
    }
    MrAudio::GetInstance()->playSound(SOUND_REWARD);
}

void UiResultBase::startRewardAd(const std::vector<std::string>& extraNames, GameAd placement) {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    if (isAnim) return;
    isAnim = true;
    // Placed after the busy check, so an ignored tap announces nothing.
    for (const std::string& name : extraNames) announce(name);
    engine::Handle<UiResultBase> self(this);
    GameExtension::CreateRewardAd(VaskSdkUtil::GetInstance(), placement, [self](bool succ) {
        if (UiResultBase* screen = self.get()) screen->onAdAnswer(succ);
    });
}

void UiResultBase::onAdAnswer(bool succ) {
    // Checked here for all derived screens, so their onRewardAd can pay without asking again.
    if (isClosing()) return;
    onRewardAd(succ);
}
