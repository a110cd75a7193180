// HammerUpgradeItem: one hammer upgrade card of the start screen (hit power, size or gold income).
// Each refresh works out the card's mode: selling the next grade for gold, or, while the track's
// timed free offer is open, giving it for watching an advertisement; a press carries the sale or
// the offer out. The track is picked by the record type of its table (ProtoHammerPower,
// ProtoHammerSize, ProtoHammerGold); set and get with any other type do nothing.
//
// The upgrade button's three children are its looks, in this order: the gold price, the free
// offer, the maximum grade. Exactly one is shown at a time.
#pragma once

#include <type_traits>

#include "data/LevelMap.pb.h"
#include "data/MrData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Button.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "ui/ImageText.h"

namespace engine {
class Node;
}

class HammerUpgradeItem : public engine::Component {
public:
    // The child index of each look of btnGrade.
    static constexpr int UPGRADE_TYPE_GOLD = 0;
    static constexpr int UPGRADE_TYPE_REWARD = 1;
    static constexpr int UPGRADE_TYPE_MAX = 2;

    static constexpr const char* SOUND_CLICK = "sound/click_yes";
    static constexpr const char* SOUND_UPGRADE = "sound/upgrade";
    static constexpr const char* COST_FORMAT = "{0:N1}";

    // The current grade, in decimal as stored (0 for the first grade).
    engine::Handle<engine::Text> txtGrade;
    // The gold price of the next grade.
    engine::Handle<ImageText> txtCost;
    // The free-offer tag, shown while the offer is open and a grade is left to take.
    engine::Handle<engine::Node> objTag;
    // The coin burst of a gold purchase. A clip rather than the engine's particles, which are drawn
    // in the 3D pass, under the UI.
    engine::Handle<engine::Animation> grainGold;
    // The upgrade button; its children are the three looks.
    engine::Handle<engine::Button> btnGrade;
    // The guide marker; only the hit-power card has one.
    engine::Handle<engine::Node> objGuide;
    // The mode found at the last refresh: true = free offer (advertisement), false = gold purchase.
    bool isReward = false;
    // An advertisement asked for by this card is waiting for its answer; further presses wait too.
    bool isAnim = false;

    HammerUpgradeItem() = default;
    // A card's pending request belongs to it alone.
    HammerUpgradeItem(const HammerUpgradeItem&) = delete;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        t.prop("txtGrade", &HammerUpgradeItem::txtGrade)
            .prop("txtCost", &HammerUpgradeItem::txtCost)
            .prop("objTag", &HammerUpgradeItem::objTag)
            .prop("grainGold", &HammerUpgradeItem::grainGold)
            .prop("btnGrade", &HammerUpgradeItem::btnGrade)
            .prop("objGuide", &HammerUpgradeItem::objGuide);
    }

    // Whether T is the record type of an upgrade table.
    template <class T>
    static constexpr bool IS_TRACK_RECORD = std::is_same_v<T, ProtoHammerPower> || std::is_same_v<T, ProtoHammerSize> ||
                                            std::is_same_v<T, ProtoHammerGold>;

    // Refresh: reads the track's grade, price and offer, then shows grade, price, look, tag and
    // (hit power only) the guide marker; an open offer is announced to the host.
    template <class T>
    void set() {
        if constexpr (IS_TRACK_RECORD<T>) refresh(trackOf<T>());
    }
    // Press: buys the next grade with gold (or opens the lack-of-gold offer when gold is short),
    // or, in the free-offer mode, asks for the advertisement that gives it.
    template <class T>
    void get() {
        if constexpr (IS_TRACK_RECORD<T>) press(trackOf<T>());
    }

    // The price looks affordable (plain) or not (red, the gold look dimmed) against gold, the
    // balance the screen's counter shows; kept for the refreshes that follow. Until a screen
    // says, the card measures against the balance itself.
    void showPriceFor(int64_t gold);

    // The track of an upgrade record type.
    template <class T>
    static constexpr HammerTrack trackOf() {
        static_assert(IS_TRACK_RECORD<T>, "not an upgrade record type");
        if constexpr (std::is_same_v<T, ProtoHammerPower>)
            return HammerTrack::Power;
        else if constexpr (std::is_same_v<T, ProtoHammerSize>)
            return HammerTrack::Size;
        else
            return HammerTrack::Gold;
    }

private:
    void refresh(HammerTrack track);
    void press(HammerTrack track);
    void buyWithGold(HammerTrack track);
    void askForReward(HammerTrack track);
    // The advertisement's answer; the card may be gone by then, the grade is still given.
    static void onRewardAnswer(engine::Handle<HammerUpgradeItem> self, HammerTrack track, bool success);
    void applyPriceLook();

    // The price shown at the last refresh (-1 when none is, at the last grade), and the balance
    // it is measured against (-1: MrData's).
    int64_t _shownCost = -1;
    int64_t _shownGold = -1;
};
