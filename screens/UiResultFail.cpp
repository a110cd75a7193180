/*
 * Offers two ways on from a failed level: restart it, or revive in it after an advertisement.
 * Opening shows connEnd or connRevive depending on the revives left in currLevelCount, and turns
 * the share of boxes brought down into a grade that picks the title and description pictures.
 * Restarting goes through MrData and the event bus, while reviving adds hammers to the running
 * SceneLevel and spends one revive.
 */
#include "engine/scene/Node.h"
#include "screens/UiResultFail.h"

#include "core/GameEvent.h"
#include "core/GameExtension.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/Saturating.h"
#include "core/VaskSdkUtil.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "gameplay/SceneLevel.h"
#include "ui/UiGameExtension.h"

namespace {

// Shows a grade's picture at its native size; a grade without a picture leaves the image as it is.
void showPicture(engine::Image* image, const std::vector<std::shared_ptr<const engine::Sprite>>& pictures, int grade) {
    // chooseGrade's -1 stops here, before the grade is used as an index.
    if (!image || grade < 0 || static_cast<size_t>(grade) >= pictures.size() || !pictures[grade]) return;
    image->setSprite(pictures[grade]);
    image->setNativeSize();
}

} // namespace

int UiResultFail::chooseGrade(const std::vector<float>& thresholds, float p, bool noRevive) {
    // Searches from the end, so thresholds must ascend for the highest one reached to win: with 0,
    // 0.3 and 0.6, a share of 0.45 gives index 1. An entry equal to GRADE_NO_REVIVE ignores the
    // share and matches only when no revive is left; placed last, it takes precedence over the
    // scores.
    for (int i = static_cast<int>(thresholds.size()) - 1; i >= 0; --i) {
        const float score = thresholds[static_cast<size_t>(i)];
        if (score == GRADE_NO_REVIVE ? noRevive : p >= score) return i;
    }
    return -1;
}

float UiResultFail::progressOf(int32_t currBoxCount, int32_t totalBoxCount) {
    // Without boxes the share is 0 of 0; nothing came down.
    if (totalBoxCount <= 0) return 0.0f;
    // With 30 of 120 boxes left the result is 0.75. The casts matter, since integer division would
    // give 0 for that quotient.
    return 1.0f - static_cast<float>(currBoxCount) / static_cast<float>(totalBoxCount);
}

void UiResultFail::onUiOpenStart() {
    captureLevel();
    const ProtoLevel& level = cachedLevelInfo();
    MrAudio::GetInstance()->playSound(SOUND_FAIL);
    if (ImageText* t = txtRewardTime.get()) t->setText(plusText(level.hammerextra()));

    const bool noRevive = MrData::GetInstance()->currLevelCount <= 0;
    if (engine::Node* n = connEnd.get()) n->setActive(noRevive);
    if (engine::Node* n = connRevive.get()) n->setActive(!noRevive);

    const SceneLevel* scene = SceneLevel::PeekInstance();
    // Without a level scene the share counts as 0, and a grade is still looked up.
    const float p = scene ? progressOf(scene->currBoxCount(), scene->totalBoxCount()) : 0.0f;
    const int grade = chooseGrade(gradeScore, p, noRevive);
    showPicture(imgTitle.get(), gradeTitle, grade);
    showPicture(imgDesc.get(), sprGradeDescs, grade);

    if (!noRevive) GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::On_ResultFailRevieve);
}

void UiResultFail::event_confirm() {
    if (isClosing()) return;
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    // The captured record stays valid after close(), so the type and the gold read below are those
    // of the failed level.
    const ProtoLevel& level = cachedLevelInfo();
    close();
    MrData* data = MrData::GetInstance();
    // The start screen then points the player at the power upgrade.
    data->setGuideHammerPower(true);
    // Storing the index again starts a new attempt: the level's revives are refilled.
    data->setCurrLevelIndex(data->currLevelIndex());
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
    // A failed diamond level restarts without gold, and LEVEL_REWARD_GOLD is then not sent.
    if (level.type() != TYPE_DIAMOND) {
        data->setCurrGold(Saturating::add(data->currGold(), level.levelendgold()));
        MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_REWARD_GOLD);
    }
    GameExtension::CreateAd(VaskSdkUtil::GetInstance(), GameAd::Click_ResultFailNo);
}

// No extra names here: only the placement itself is asked for.
void UiResultFail::event_reward() { startRewardAd({}, GameAd::Click_ResultFailReward); }

void UiResultFail::onRewardAd(bool succ) {
    if (succ) {
        const ProtoLevel& level = cachedLevelInfo();
        close();
        // The hammers are added and the revive is spent before LEVEL_REVIVE goes out, so its
        // listeners see both changes.
        if (SceneLevel* scene = SceneLevel::PeekInstance()) scene->currHammerCount += level.hammerextra();
        MrData::GetInstance()->currLevelCount -= 1;
        MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_REVIVE);
    } else {
        UiGameExtension::toastNoAd();
    }
    // After a failed advertisement this lets the player ask again.
    isAnim = false;
}
