// UiSkin: the hammer skin screen, opened from the start screen on the layer Normal. Two pages that
// the player swipes or steps through with the arrows: the skins drawn with diamonds and the skins
// won with keys on the key reward screen, each skin a cell that is locked, unlocked or selected.
// Tapping an unlocked cell makes its skin the hammer's. Diamonds never buy a chosen skin: the
// draw button takes the price of the next diamond skin (rising with the diamond skins owned) and
// picks one of the locked diamond skins at random, with a highlight that runs three times over the
// locked cells before it stops on the winner, which the skin result screen then presents. A
// rewarded advertisement gives a fixed number of diamonds, which fly into the diamond counter.
// Proxy: UiSkinProxy, template "ui/UiSkin".
//
// The screen is rebuilt at every opening. Skin records are read by pointer from MrData, whose
// tables stay fixed once loaded.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "data/LevelMapFwd.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Button.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/ScrollView.h"
#include "screens/RandomSlotCell.h"
#include "ui/BaseUi.h"
#include "ui/ImageText.h"

namespace engine {
class Node;
}

// The status numbers the skin screen writes into a cell's currFrame; the cell's frameSprites hold
// one picture per status, in this order.
enum class SkinCellStatus : int {
    Lock = 0,
    Unlock = 1,
    Selected = 2,
};

class UiSkin : public BaseUi {
public:
    static constexpr int MAX_KEY_COUNT = 3;
    // Diamonds in the advertisement's flight.
    static constexpr int DIAMOND_ANIM_COUNT = 20;
    // Seconds of the highlight's run in a diamond draw, and the runs over the locked cells it makes.
    static constexpr float DRAW_TIME = 3.0f;
    static constexpr int DRAW_RUNS = 3;
    // Seconds a page change takes.
    static constexpr float PAGE_TIME = 0.3f;
    // Seconds the diamond counter takes to count to a new balance.
    static constexpr float DIAMOND_COUNT_TIME = 1.0f;

    static constexpr const char* SOUND_CLICK = "sound/click_yes";
    static constexpr const char* SOUND_WARN = "sound/warn";

    // The paged view; its content node has one child per page. Disabled exactly while busy.
    engine::Handle<engine::ScrollView> scrollContent;
    // The containers of the key skin and diamond skin cells, filled by cloning their first cell.
    engine::Handle<engine::Node> connSkinKey;
    engine::Handle<engine::Node> connSkinDiamond;
    // The row of MAX_KEY_COUNT toggles showing the keys held.
    engine::Handle<engine::Node> connKey;
    // One child per page holding that page's controls; its child count is the number of pages.
    engine::Handle<engine::Node> connCtr;
    // The arrows to the previous and the next page.
    engine::Handle<engine::Node> objAnchorLeft;
    engine::Handle<engine::Node> objAnchorRight;
    // The page indicator: one toggle per page, the current one not interactable.
    engine::Handle<engine::Node> connAnchor;
    // The price of the next diamond draw, the diamonds one advertisement gives, the player's diamonds.
    engine::Handle<ImageText> txtDiamondCost;
    engine::Handle<ImageText> txtDiamondReward;
    engine::Handle<ImageText> txtDiamondNow;
    // The burst played when diamonds are spent (a UI clip: the engine's particles draw under the UI).
    engine::Handle<engine::Animation> grainDiamond;
    // The draw button: interactable only while a draw can be made (a diamond skin left to win and
    // a price to ask); otherwise objDiamondCost (the price row) gives way to objAllOwned.
    engine::Handle<engine::Button> btnUseDiamond;
    engine::Handle<engine::Node> objDiamondCost;
    engine::Handle<engine::Node> objAllOwned;

    // The diamond skins still locked and their cells, in the same order (table order).
    std::vector<const ProtoHammerSkin*> diamondSkinList;
    std::vector<engine::Handle<RandomSlotCell>> diamondSkinCells;
    // The key skins still locked and their cells.
    std::vector<const ProtoHammerSkin*> keySkinList;
    std::vector<engine::Handle<RandomSlotCell>> keySkinCells;
    // The cell of the skin in use, when that skin is shown.
    engine::Handle<RandomSlotCell> currSelectedCell;
    // The diamond amount the counter shows now.
    int64_t cachedDiamond = 0;

    // The flight of the advertisement's diamonds: the container of the images, where they start
    // and where they land.
    engine::Handle<engine::Node> connDiamondAnim;
    engine::Handle<engine::Node> diamondAnimStart;
    engine::Handle<engine::Node> diamondAnimEnd;
    // Spread of the flight's start points on each axis, in this screen's units.
    float diamondAnimRandom = 50.0f;
    // Longest flight, seconds; the shortest is half of it.
    float diamondAnimTime = 1.0f;

    // The grid the cells are laid out in: cells per row, and the distance between cell centres.
    // Rows are centred in their container; a short last row is centred too.
    int cellColumns = 3;
    glm::vec2 cellSpacing{290.0f, 330.0f};

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("scrollContent", &UiSkin::scrollContent)
            .prop("connSkinKey", &UiSkin::connSkinKey)
            .prop("connSkinDiamond", &UiSkin::connSkinDiamond)
            .prop("connKey", &UiSkin::connKey)
            .prop("connCtr", &UiSkin::connCtr)
            .prop("objAnchorLeft", &UiSkin::objAnchorLeft)
            .prop("objAnchorRight", &UiSkin::objAnchorRight)
            .prop("connAnchor", &UiSkin::connAnchor)
            .prop("txtDiamondCost", &UiSkin::txtDiamondCost)
            .prop("txtDiamondReward", &UiSkin::txtDiamondReward)
            .prop("txtDiamondNow", &UiSkin::txtDiamondNow)
            .prop("grainDiamond", &UiSkin::grainDiamond)
            .prop("btnUseDiamond", &UiSkin::btnUseDiamond)
            .prop("objDiamondCost", &UiSkin::objDiamondCost)
            .prop("objAllOwned", &UiSkin::objAllOwned)
            .prop("connDiamondAnim", &UiSkin::connDiamondAnim)
            .prop("diamondAnimStart", &UiSkin::diamondAnimStart)
            .prop("diamondAnimEnd", &UiSkin::diamondAnimEnd)
            .prop("diamondAnimRandom", &UiSkin::diamondAnimRandom)
            .prop("diamondAnimTime", &UiSkin::diamondAnimTime)
            .prop("cellColumns", &UiSkin::cellColumns)
            .prop("cellSpacing", &UiSkin::cellSpacing)
            .handler("event_drag", &UiSkin::event_drag)
            .handler("event_dragEnd", &UiSkin::event_dragEnd)
            .handler("event_left", &UiSkin::event_left)
            .handler("event_right", &UiSkin::event_right)
            .handler("event_useDiamond", &UiSkin::event_useDiamond)
            .handler("event_reward", &UiSkin::event_reward)
            .handler("event_close", &UiSkin::event_close);
    }

    // Goes to the first page, builds both pages' cells from the skin table and the player's
    // skins, and shows the counters.
    void onUiOpenStart() override;

    // The advertisement's reward, the diamond counter and price, and the key row.
    void refreshUi();
    // The price of the next draw and the draw button; the counter at once, or counting to the
    // player's diamonds over DIAMOND_COUNT_TIME.
    void refreshUiDiamond(bool useAnim);
    // The key row: toggle i interactable exactly when i < the keys held.
    void refreshUiKey();

    // The page shown: writing it shows that page's controls, the arrows that lead somewhere and
    // the indicator, without moving the view (changePageAnim does).
    int currPage() const { return _curPage; }
    void setCurrPage(int value);
    // The number of pages: the children of connCtr.
    int maxPage() const;
    // Busy: a page move, a diamond draw or an advertisement asked for is under way. A draw or an
    // advertisement asked for meanwhile is ignored (the arrows still work), and the page view
    // takes no drags.
    bool isAniming() const { return _busy != 0; }

    // Glides the view to the current page in PAGE_TIME; busy until it arrives.
    void changePageAnim();
    // The advertisement's diamonds flying from diamondAnimStart into the counter, which then
    // counts up. A routine on this view; the flight does not make the screen busy.
    engine::Routine playRewardDiamondAnim();

    // The page view is dragged: the page nearest to the view becomes current (the lower one of
    // two as near); the view follows the finger, not the page.
    void event_drag();
    // The drag ends: the view glides to the current page.
    void event_dragEnd();
    // The previous page (the first stays first), the next one (the last leads to the first).
    void event_left();
    void event_right();
    // The diamond draw; short of diamonds, the lack-of-diamond offer opens instead.
    void event_useDiamond();
    // The advertisement for diamonds.
    void event_reward();
    void event_close();

    // The button of a cell: makes an unlocked cell's skin the one in use. A locked cell, the
    // selected cell, or a cell of no skin does nothing.
    void selectCell(RandomSlotCell* cell);
    // The skin a cell of this screen shows; nullptr for any other cell.
    const ProtoHammerSkin* skinOf(const RandomSlotCell* cell) const;

private:
    enum BusyReason : unsigned {
        BUSY_PAGE = 1u,
        BUSY_DRAW = 2u,
        BUSY_AD = 4u,
    };
    // Busy is kept per reason, so that the end of a page move cannot end a draw's busy time.
    // A draw short of diamonds: the lack-of-diamond offer, whose diamonds fly in when it closes.
    void openLackDiamond();
    // The draw's price in red and its button dimmed while the diamonds on show fall short.
    void showDrawPrice();
    void setBusy(BusyReason reason, bool on);

    // One page's cells: clones a cell per skin of the type, shows each as owned, selected or
    // locked, and returns the locked skins with their cells.
    void buildPage(engine::Node* container, int32_t skinType, std::vector<const ProtoHammerSkin*>& lockedSkins,
                   std::vector<engine::Handle<RandomSlotCell>>& lockedCells);
    void layoutCells(const std::vector<RandomSlotCell*>& cells) const;
    // Makes cell the selected one, the one selected before it unlocked.
    void markSelected(RandomSlotCell* cell);
    // A new value of the draw's tween: the highlight moves on to cell (value mod n).
    void onDrawStep(int value);
    // The end of the draw's run: the target is unlocked and shown on the skin result screen.
    void onDrawEnd(size_t target);
    // The host's answer to the advertisement.
    void onRewardAd(bool succ);
    // Whether the draw button can draw: a locked diamond skin and a price table.
    bool canDraw() const;
    // The draw button, its price row and its "all owned" label, by canDraw.
    void refreshDrawButton();
    void showDiamond();

    int _curPage = 0;
    unsigned _busy = 0;
    // The draw under way: the last highlighted step (-1 before the first), the locked count.
    int _drawStep = -1;
    size_t _drawCount = 0;
    engine::Tween _drawTween;
    engine::Tween _pageTween;
    engine::Tween _diamondTween;
    // Every cell shown, with its skin.
    std::vector<std::pair<engine::Handle<RandomSlotCell>, const ProtoHammerSkin*>> _cellSkins;
};
