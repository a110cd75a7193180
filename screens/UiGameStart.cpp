#include "screens/UiGameStart.h"

#include <algorithm>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/CommonExtension.h"
#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "data/MrData.h"
#include "engine/app/Engine.h"
#include "engine/time/Random.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/MrUi.h"
#include "ui/UiGameExtension.h"
#include "ui/proxies/UiGameRunProxy.h"
#include "ui/proxies/UiSettingProxy.h"
#include "ui/proxies/UiSkinProxy.h"

namespace {

engine::TweenManager& tweens() { return engine::Engine::current()->tweens(); }

// The events of the bus the screen answers, and how.
struct Subscription {
    const char* name;
    void (UiGameStart::*handler)();
};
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
}

void UiGameStart::onUiCloseStart() {
    MrEvent* bus = MrEvent::GetInstance();
    for (const Subscription& s : SUBSCRIPTIONS) bus->off(s.name, this, s.handler);
}

void UiGameStart::onUiResumeStart() {
    refreshGoldUi(false);
    refreshDiaUi(false);
    if (HammerUpgradeItem* item = itemHit.get()) item->set<ProtoHammerPower>();
    if (HammerUpgradeItem* item = itemSize.get()) item->set<ProtoHammerSize>();
    if (HammerUpgradeItem* item = itemGold.get()) item->set<ProtoHammerGold>();
}

// --- controls ------------------------------------------------------------------------------

void UiGameStart::event_runGame() {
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
    MrUi::GetInstance()->open<UiSkinProxy>(UiLayer::Normal);
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
}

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
    _goldTween.kill();
    if (!useAnim) {
        cachedGold = gold;
        showGold();
        return;
    }
    engine::Handle<UiGameStart> self(this);
    _goldTween = tweens()
                     .to<int64_t>([self] { return self ? self->cachedGold : int64_t{0}; },
                                  [self](int64_t v) {
                                      if (UiGameStart* s = self.get()) {
                                          s->cachedGold = v;
                                          s->showGold();
                                      }
                                  },
                                  gold, COUNT_TIME)
                     .setTarget(this);
}

void UiGameStart::refreshDiaUi(bool useAnim) {
    const int64_t diamonds = MrData::GetInstance()->currDiamond();
    _diaTween.kill();
    if (!useAnim) {
        cachedDiamond = diamonds;
        showDiamond();
        return;
    }
    engine::Handle<UiGameStart> self(this);
    _diaTween = tweens()
                    .to<int64_t>([self] { return self ? self->cachedDiamond : int64_t{0}; },
                                 [self](int64_t v) {
                                     if (UiGameStart* s = self.get()) {
                                         s->cachedDiamond = v;
                                         s->showDiamond();
                                     }
                                 },
                                 diamonds, COUNT_TIME)
                    .setTarget(this);
}

void UiGameStart::showGold() { UiGameExtension::setUnitText(txtGold.get(), static_cast<double>(cachedGold), GOLD_FORMAT); }

void UiGameStart::showDiamond() {
    if (ImageText* text = txtDiamond.get()) text->setText(std::to_string(cachedDiamond));
}

void UiGameStart::decreaseGoldUi() { refreshGoldUi(true); }
void UiGameStart::decreaseDiaUi() { refreshDiaUi(true); }
void UiGameStart::increaseGoldUi() { startRewardAnim(true); }
void UiGameStart::increaseDiaUi() { startRewardAnim(false); }

// --- currency flight -----------------------------------------------------------------------

void UiGameStart::startRewardAnim(bool isGold) {
    // The view is hidden while paused, which would end a routine of its own; the proxy's node
    // stays active for the screen's whole life.
    engine::Component* owner = proxy ? static_cast<engine::Component*>(proxy.get()) : this;
    owner->startRoutine(rewardAnim(engine::Handle<UiGameStart>(this), isGold));
}

engine::Routine UiGameStart::rewardAnim(engine::Handle<UiGameStart> self, bool isGold) {
    while (self && self->uiState() != UiState::Resume) co_await engine::nextFrame();
    UiGameStart* view = self.get();
    if (!view) co_return;

    engine::Node* conn = (isGold ? view->connGoldAnim : view->connDiaAnim).get();
    engine::Node* from = (isGold ? view->goldAnimStart : view->diaAnimStart).get();
    engine::Node* to = (isGold ? view->goldAnimEnd : view->diaAnimEnd).get();
    float longest = 0.0f;
    if (conn && from && to) {
        const float spread = view->rewardAnimPosRandom;
        const float longestTime = view->rewardAnimTimeRandom;
        const glm::vec3 end = to->position();
        // The scatter is in the screen's own units; the move runs in world space.
        const glm::vec3 origin = view->node()->transformPoint(glm::vec3(0.0f));
        engine::Component* container = conn->getComponent<engine::RectTransform>();
        if (!container && conn->componentCount() > 0) container = conn->component(0);
        const auto images = container ? CommonExtension::CloneInner<engine::Image>(container, REWARD_ANIM_COUNT)
                                      : std::vector<engine::Image*>{};
        for (engine::Image* image : images) {
            engine::Node* flyer = image->node();
            const float time = engine::Random::range(longestTime * 0.5f, longestTime);
            longest = std::max(longest, time);
            glm::vec3 offset;
            offset.x = engine::Random::range(-spread, spread);
            offset.y = engine::Random::range(-spread, spread);
            offset.z = engine::Random::range(-spread, spread);
            const float scale = engine::Random::range(view->rewardAnimScaleRandom, 1.0f);
            // A flight that starts while the last one is still in the air takes its images over.
            tweens().killTweensOf(flyer);
            flyer->setLocalScale(glm::vec3(scale));
            flyer->setPosition(from->position() + (view->node()->transformPoint(offset) - origin));
            engine::Handle<engine::Node> flying(flyer);
            engine::moveTo(flyer, end, time).setEase(engine::Ease::InFlash).onComplete([flying] {
                if (engine::Node* n = flying.get()) n->setActive(false);
            });
        }
    }
    MrAudio::GetInstance()->playSound(isGold ? SOUND_REWARD_GOLD : SOUND_REWARD_DIAMOND);

    co_await engine::seconds(longest);
    if (UiGameStart* shown = self.get()) {
        if (isGold)
            shown->refreshGoldUi(true);
        else
            shown->refreshDiaUi(true);
    }
}
