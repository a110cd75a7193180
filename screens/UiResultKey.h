// UiResultKey: the key reward screen. The game screen opens it on the layer Normal after a won key
// level when the player holds at least three keys, and opens the gold result screen as soon as it
// starts to close. It deals up to nine face-down cells from the key reward table in a random
// order; every key opens one cell of the player's choice, which pays gold, diamonds (flying into
// the diamond counter) or a hammer skin not yet owned (shown on the skin result screen). When the
// keys run out while cells remain, a rewarded advertisement gives three more; the best reward of
// the deal is shown as a preview. Proxy: UiResultKeyProxy, template "ui/UiResultKey".
//
// The table records are read by pointer from MrData, whose tables stay fixed once loaded.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "data/LevelMapFwd.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "screens/RandomSlotCell.h"
#include "ui/BaseUi.h"
#include "ui/ImageText.h"

namespace engine {
class Node;
}

class UiResultKey : public BaseUi {
public:
    static constexpr int MAX_CELL_COUNT = 9;
    // Keys one advertisement gives.
    static constexpr int REWARD_KEY_COUNT = 3;
    // Flying diamonds of one diamond cell.
    static constexpr int DIA_ANIM_COUNT = 20;
    // Seconds the diamond counter takes to count up.
    static constexpr float DIA_COUNT_TIME = 1.0f;

    static constexpr const char* SOUND_FORTUNE = "sound/fortune";
    static constexpr const char* SOUND_CLICK = "sound/click_yes";
    static constexpr const char* SOUND_REWARD_DIAMOND = "sound/reward_diamond";
    static constexpr const char* SOUND_REWARD_GOLD = "sound/reward_gold";
    static constexpr const char* GOLD_FORMAT = "{0:N1}";
    // The cell clips: the idle wobble of a face-down cell, the tap squash, the reveal of the icon.
    static constexpr const char* ANIM_IDLE = "tiaodong";
    static constexpr const char* ANIM_TAP = "dianji";
    static constexpr const char* ANIM_ICON = "icon";

    // How a won skin reaches the skin result screen: called from that screen's open-start hook
    // with its view and the skin, so that it can show the skin (its setSkin). Set once at start-up
    // by whoever registers the skin result screen; while it is empty the screen opens without it.
    static inline std::function<void(BaseUi& view, const ProtoHammerSkin& skin)> cbSetSkin;

    // The key row: its toggles show the keys held. Shown while cells remain and keys are held.
    engine::Handle<engine::Node> connKeys;
    // The advertisement offer for more keys. Shown while cells remain and no key is held.
    engine::Handle<engine::Node> connReward;
    // The closing controls. Shown once no cell remains.
    engine::Handle<engine::Node> connConfirm;
    // The container of the reward cells.
    engine::Handle<engine::Node> connGood;
    // The player's diamonds.
    engine::Handle<ImageText> txtDiamond;
    // The player's gold: a gold cell's coins fly into it.
    engine::Handle<ImageText> txtGold;
    // The keys the advertisement gives, "+3".
    engine::Handle<ImageText> txtReward;
    // The icon of the best reward of the deal.
    engine::Handle<engine::Image> imgBest;
    // The skin a skin cell gives; nullptr when no key skin is left to win.
    const ProtoHammerSkin* randomHammerSkin = nullptr;
    // The reward of highest quality in the deal (the first of the table among equals).
    const ProtoKeyReward* bestReward = nullptr;
    // The rewards of the cells not yet opened, in cell order.
    std::vector<const ProtoKeyReward*> keyRewardList;
    // The cells not yet opened, in the same order.
    std::vector<engine::Handle<RandomSlotCell>> keyRewardCells;
    // The diamond amount the label shows now.
    int64_t cachedDiamond = 0;
    // The gold amount the gold label shows now.
    int64_t cachedGold = 0;
    // Spread of the flying diamonds' start points, in this screen's units.
    float rewardAnimPosRandom = 50.0f;
    // Smallest scale of a flying diamond.
    float rewardAnimScaleRandom = 0.6f;
    // Longest flight of a diamond, seconds; the shortest is half of it.
    float rewardAnimTimeRandom = 1.0f;
    // The container of the flying diamond images.
    engine::Handle<engine::Node> connDiaAnim;
    // Where the flying diamonds end.
    engine::Handle<engine::Node> diaAnimEnd;
    // The same for the coins of a gold cell.
    engine::Handle<engine::Node> connGoldAnim;
    engine::Handle<engine::Node> goldAnimEnd;
    // Busy: a cell is opening, diamonds fly or an advertisement is asked for. Taps on cells and
    // on the offer do nothing meanwhile (and spend no key).
    bool isAniming = false;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("connKeys", &UiResultKey::connKeys)
            .prop("connReward", &UiResultKey::connReward)
            .prop("connConfirm", &UiResultKey::connConfirm)
            .prop("connGood", &UiResultKey::connGood)
            .prop("txtDiamond", &UiResultKey::txtDiamond)
            .prop("txtGold", &UiResultKey::txtGold)
            .prop("txtReward", &UiResultKey::txtReward)
            .prop("imgBest", &UiResultKey::imgBest)
            .prop("rewardAnimPosRandom", &UiResultKey::rewardAnimPosRandom)
            .prop("rewardAnimScaleRandom", &UiResultKey::rewardAnimScaleRandom)
            .prop("rewardAnimTimeRandom", &UiResultKey::rewardAnimTimeRandom)
            .prop("connDiaAnim", &UiResultKey::connDiaAnim)
            .prop("diaAnimEnd", &UiResultKey::diaAnimEnd)
            .prop("connGoldAnim", &UiResultKey::connGoldAnim)
            .prop("goldAnimEnd", &UiResultKey::goldAnimEnd)
            .handler("event_reward", &UiResultKey::event_reward)
            .handler("event_confirm", &UiResultKey::event_confirm)
            .handler("event_close", &UiResultKey::event_close);
    }

    // Deals and lays out the cells, loads the preview, shows the controls and the diamonds.
    void onUiOpenStart() override;

    // The button of a cell: spends a key and opens the cell, then pays its reward. Does nothing
    // (and spends nothing) while busy, without a key, or on a cell already opened.
    void openCell(RandomSlotCell* cell);

    // Shows the controls that fit the cells and keys left, and the keys held on the key row.
    void refreshCtrUi();
    // The diamond label: MrData's diamonds at once, or counting up to them over DIA_COUNT_TIME.
    void refreshDiaUi(bool useAnim);
    // The diamond flight from diaAnimStart to diaAnimEnd, then the label counts up. Busy
    // throughout. A routine on this view.
    engine::Routine doIncreaseDiaUi(engine::Node* diaAnimStart);
    // The gold label and the coin flight of a gold cell, as for diamonds.
    void refreshGoldUi(bool useAnim);
    engine::Routine doIncreaseGoldUi(engine::Node* goldAnimStart);

    // The advertisement for REWARD_KEY_COUNT keys.
    void event_reward();
    // Closing: without the offer taken (under the offer), or at the end (no cell left).
    void event_confirm();
    void event_close();

private:
    // The rest of openCell once the tap clip has played.
    void onCellOpened(RandomSlotCell* cell);
    void pay(const ProtoKeyReward& reward, RandomSlotCell& cell);
    void openSkinResult(const ProtoHammerSkin& skin);
    // The host's first answer to the advertisement (see GameExtension::CreateRewardAd).
    void onRewardAd(bool succ);
    // The icon shown for a reward: the won skin's for a skin prize.
    std::string iconOf(const ProtoKeyReward& reward) const;
    // The diamond label, from cachedDiamond; the gold label, from cachedGold.
    void showDiamond();
    void showGold();
    // Flies count images from start to end out of holder and plays sound; the label counts up
    // from the first landing on. Busy until the last image has landed.
    engine::Routine flyIn(engine::Node* start, engine::Node* holder, engine::Node* end, const char* sound,
                          void (UiResultKey::*countUp)(bool));

    // The diamond label's count-up, replaced by the next one.
    engine::Tween _diaTween;
    engine::Tween _goldTween;
};
