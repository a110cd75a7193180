/*
 * Fills the hammer skin screen from the skin table and runs its page moves, diamond draw and
 * advertisement reward. buildPage sorts out the locked skins; diamondSkinList and diamondSkinCells
 * stay parallel, so one index names both a skin and its cell. A draw charges and records the skin
 * at once, a tween then moves the highlight, and onDrawEnd takes the winner out of both lists. The
 * busy bits hold off another draw or advertisement meanwhile. The diamond label follows
 * cachedDiamond, which can trail the real balance while it counts.
 */
#include "screens/UiSkin.h"

#include <algorithm>
#include <limits>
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
#include "engine/app/Engine.h"
#include "engine/scene/Node.h"
#include "engine/time/Random.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiTweens.h"
#include "screens/UiResultSkin.h"
#include "ui/MrUi.h"
#include "ui/UiCountUp.h"
#include "ui/UiGameExtension.h"
#include "ui/UiPriceLook.h"
#include "ui/UiRewardFlight.h"
#include "ui/proxies/UiLackDiamondProxy.h"
#include "ui/proxies/UiResultSkinProxy.h"

namespace {

void setShown(engine::Node* node, bool shown) {
    if (node) node->setActive(shown);
}

void setStatus(RandomSlotCell* cell, SkinCellStatus status) {
    if (!cell) return;
    cell->setCurrFrame(static_cast<int>(status));
    // The icon is loaded for locked skins too but kept hidden, so unlocking a cell later needs no
    // further loading here.
    if (engine::Image* good = cell->imgGood.get()) good->node()->setActive(status != SkinCellStatus::Lock);
}

engine::RectTransform* rectOf(engine::Node* node) { return node ? node->getComponent<engine::RectTransform>() : nullptr; }

// The node of each page of the paged view: the children of its content.
engine::Node* pageNode(const engine::ScrollView* view, int page) {
    // A missing view, a missing content or a page out of range gives nullptr, which makes
    // changePageAnim leave the view where it is.
    engine::RectTransform* content = view ? view->content.get() : nullptr;
    if (!content || page < 0 || static_cast<size_t>(page) >= content->node()->childCount()) return nullptr;
    return content->node()->child(static_cast<size_t>(page));
}

} // namespace

// --- opening ------------------------------------------------------------------------------

void UiSkin::onUiOpenStart() {
    // The page is set first because changePageAnim reads _curPage to find where to glide.
    setCurrPage(0);
    changePageAnim();

    // Both are reset here and not in buildPage: the two calls share them, so clearing there would
    // lose what the first page recorded. buildPage sets the selected cell only when it meets the
    // skin in use.
    currSelectedCell = {};
    _cellSkins.clear();
    buildPage(connSkinDiamond.get(), SKIN_TYPE_DIAMOND, diamondSkinList, diamondSkinCells);
    buildPage(connSkinKey.get(), SKIN_TYPE_KEY, keySkinList, keySkinCells);

    refreshUi();
}

void UiSkin::buildPage(engine::Node* container, int32_t skinType, std::vector<const ProtoHammerSkin*>& lockedSkins,
                       std::vector<engine::Handle<RandomSlotCell>>& lockedCells) {
    MrData* data = MrData::GetInstance();
    std::vector<const ProtoHammerSkin*> skins;
    for (const ProtoHammerSkin& skin : data->hammerSkinList())
        if (skin.skintype() == skinType) skins.push_back(&skin);

    // Emptied before the container is checked, so a page without a container leaves no locked
    // skins behind and canDraw answers false.
    lockedSkins.clear();
    lockedCells.clear();
    if (!container) return;
    const std::vector<RandomSlotCell*> cells = CommonExtension::CloneInner<RandomSlotCell>(container,
                                                                                           static_cast<int>(skins.size()));
    // A template without a cell to clone shows (and draws) nothing it cannot show.
    skins.resize(std::min(skins.size(), cells.size()));
    layoutCells(cells);

    const int32_t current = data->currHammerSkinId();
    engine::Handle<UiSkin> self(this);
    for (size_t i = 0; i < skins.size(); ++i) {
        RandomSlotCell* cell = cells[i];
        const ProtoHammerSkin* skin = skins[i];
        SkinCellStatus status = SkinCellStatus::Lock;
        // Ownership is tested first, so the skin in use is marked selected only if it is owned as
        // well; an unowned one stays locked and can be drawn.
        if (data->ownHammerSkin(skin->skinid())) {
            status = SkinCellStatus::Unlock;
            if (skin->skinid() == current) {
                status = SkinCellStatus::Selected;
                currSelectedCell = cell;
            }
        } else {
            // Table order; the owned ones are simply never put in.
            lockedSkins.push_back(skin);
            lockedCells.emplace_back(cell);
        }
        setStatus(cell, status);
        cell->setIsRandomActive(false);
        UiGameExtension::loadIcon(iconPath(*skin), cell->imgGood.get(), true);
        _cellSkins.emplace_back(cell, skin);
        // Locked cells get the listener too. selectCell looks at the cell's status at the time of
        // the tap, so a skin won later can be chosen without wiring its button again. The handles
        // let a tap find out that the view or the cell is gone.
        if (auto* button = cell->node()->getComponentInChildren<engine::Button>(true)) {
            engine::Handle<RandomSlotCell> target(cell);
            button->onClick.addListener([self, target] {
                if (UiSkin* view = self.get()) view->selectCell(target.get());
            });
        }
    }
}

void UiSkin::layoutCells(const std::vector<RandomSlotCell*>& cells) const {
    // At least one column, since the count is divided by it below.
    const int columns = std::max(1, cellColumns);
    const int count = static_cast<int>(cells.size());
    // Rounds up: 7 cells in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        engine::RectTransform* rect = rectOf(cells[static_cast<size_t>(i)]->node());
        if (!rect) continue;
        const int row = i / columns;
        // The cells really in this row, which is what centres a short last one. With 3 columns
        // spaced 290 apart, a full row sits at x -290, 0 and 290, a last row of two at -145 and
        // 145, and a single cell at 0.
        const int inRow = std::min(columns, count - row * columns);
        const float x = (static_cast<float>(i % columns) - static_cast<float>(inRow - 1) * 0.5f) * cellSpacing.x;
        // The first row is the highest: three rows spaced 330 apart sit at y 330, 0 and -330.
        const float y = (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * cellSpacing.y;
        rect->setAnchoredPosition({x, y});
    }
}

const ProtoHammerSkin* UiSkin::skinOf(const RandomSlotCell* cell) const {
    for (const auto& [shown, skin] : _cellSkins)
        if (shown.get() == cell) return skin;
    return nullptr;
}

// --- selecting ----------------------------------------------------------------------------

void UiSkin::selectCell(RandomSlotCell* cell) {
    // The cell's frame doubles as its status. Anything but Unlock stops here, before the sound,
    // the store and the event.
    if (!cell || cell->currFrame() != static_cast<int>(SkinCellStatus::Unlock)) return;
    const ProtoHammerSkin* skin = skinOf(cell);
    if (!skin) return;
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    // Stored before the event goes out, so that a listener asking MrData for the current skin gets
    // the new one.
    MrData::GetInstance()->setCurrHammerSkinId(skin->skinid());
    markSelected(cell);
    MrEvent::GetInstance()->dispatch(GameEvent::HAMMER_CHANGE_SKIN);
}

// Touches only the cells, not MrData: both callers come here once the skin in use has already been
// set. Passing the cell that is selected already changes nothing.
void UiSkin::markSelected(RandomSlotCell* cell) {
    RandomSlotCell* previous = currSelectedCell.get();
    if (previous && previous != cell) setStatus(previous, SkinCellStatus::Unlock);
    currSelectedCell = cell;
    setStatus(cell, SkinCellStatus::Selected);
}

// --- counters -----------------------------------------------------------------------------

void UiSkin::refreshUi() {
    if (ImageText* label = txtDiamondReward.get()) label->setText(std::to_string(MrData::GetInstance()->hammerSkinReward()));
    refreshUiDiamond(false);
    refreshUiKey();
}

bool UiSkin::canDraw() const {
    MrData* data = MrData::GetInstance();
    // The number of diamond skins owned picks the price, so a draw needs a locked skin as well as
    // a cost entry for that number. Both can disagree during a draw, when the winner is counted as
    // owned but still listed as locked.
    return !diamondSkinList.empty() && data->getHammerSkinCost(data->getOwnHammerSkinCount(SKIN_TYPE_DIAMOND)) != nullptr;
}

void UiSkin::refreshUiDiamond(bool useAnim) {
    MrData* data = MrData::GetInstance();
    const ProtoHammerSkinCost* cost = data->getHammerSkinCost(data->getOwnHammerSkinCount(SKIN_TYPE_DIAMOND));
    // Without a cost entry the label is emptied, so no old price is left standing.
    if (ImageText* label = txtDiamondCost.get()) label->setText(cost ? std::to_string(cost->diamondcost()) : std::string());
    refreshDrawButton();
    // cachedDiamond holds the amount on show and showDiamond writes it to the label, so the price
    // look is worked out again along with the number.
    UiCountUp::refresh(_diamondTween, this, &UiSkin::cachedDiamond, &UiSkin::showDiamond, data->currDiamond(),
                       DIAMOND_COUNT_TIME, useAnim);
}

void UiSkin::refreshDrawButton() {
    // Nothing left to draw: the button says so instead of asking a price. A running draw takes
    // its skin out of the list only at its end, which refreshes this again.
    const bool drawable = canDraw();
    if (engine::Button* button = btnUseDiamond.get()) button->setInteractable(drawable);
    setShown(objDiamondCost.get(), drawable);
    setShown(objAllOwned.get(), !drawable);
    showDrawPrice();
}

void UiSkin::showDiamond() {
    if (ImageText* label = txtDiamondNow.get()) label->setText(std::to_string(cachedDiamond));
    showDrawPrice();
}

void UiSkin::showDrawPrice() {
    // Measured against the diamonds on show: the price turns plain as the count passes it.
    MrData* data = MrData::GetInstance();
    const ProtoHammerSkinCost* cost = data->getHammerSkinCost(data->getOwnHammerSkinCount(SKIN_TYPE_DIAMOND));
    // With nothing to draw or no price the look stays plain, as there is nothing to fall short of.
    // Otherwise, at a price of 300, a count rising from 200 to 400 turns it plain on reaching 300.
    const bool affordable = !canDraw() || !cost || cachedDiamond >= cost->diamondcost();
    engine::Button* button = btnUseDiamond.get();
    UiPriceLook::apply(txtDiamondCost.get(), button ? button->node() : nullptr, affordable);
}

void UiSkin::refreshUiKey() {
    engine::Node* row = connKey.get();
    if (!row) return;
    const int32_t keys = MrData::GetInstance()->currKey();
    const auto toggles = CommonExtension::CloneInner<engine::Toggle>(row, MAX_KEY_COUNT);
    // With 2 keys, toggles 0 and 1 are interactable and toggle 2 is not; more keys than toggles
    // simply light the whole row.
    for (size_t i = 0; i < toggles.size(); ++i) toggles[i]->setInteractable(static_cast<int32_t>(i) < keys);
}

// --- pages --------------------------------------------------------------------------------

int UiSkin::maxPage() const {
    // Pages are counted here by their controls, while the glide and the drag use the children of
    // the scroll content. Both nodes need the same pages in the same order, or the controls shown
    // belong to another page.
    const engine::Node* ctr = connCtr.get();
    return ctr ? static_cast<int>(ctr->childCount()) : 0;
}

// The value is taken as it is, so callers keep it in range. Of two pages, the first shows only the
// right arrow and the second only the left; with no pages and value 0 both arrows are hidden.
void UiSkin::setCurrPage(int value) {
    _curPage = value;
    const int pages = maxPage();
    if (engine::Node* ctr = connCtr.get())
        for (int i = 0; i < pages; ++i) ctr->child(static_cast<size_t>(i))->setActive(i == value);
    setShown(objAnchorLeft.get(), value > 0);
    setShown(objAnchorRight.get(), value < pages - 1);
    if (engine::Node* indicator = connAnchor.get()) {
        const auto dots = CommonExtension::CloneInner<engine::Toggle>(indicator, pages);
        for (size_t i = 0; i < dots.size(); ++i) dots[i]->setInteractable(static_cast<int>(i) != value);
    }
}

void UiSkin::changePageAnim() {
    // Ends a glide still under way, so that two tweens never pull the content to different places.
    _pageTween.kill();
    engine::ScrollView* view = scrollContent.get();
    engine::RectTransform* content = view ? view->content.get() : nullptr;
    engine::RectTransform* page = rectOf(pageNode(view, _curPage));
    if (!content || !page) return;
    setBusy(BUSY_PAGE, true);
    engine::Handle<UiSkin> self(this);
    // The content moves against the page: a page at x 1000 comes into view when the content stands
    // at -1000.
    _pageTween = engine::anchoredMoveTo(content, -page->anchoredPosition(), PAGE_TIME).onComplete([self] {
        if (UiSkin* v = self.get()) v->setBusy(BUSY_PAGE, false);
    });
}

void UiSkin::event_drag() {
    engine::ScrollView* view = scrollContent.get();
    engine::RectTransform* content = view ? view->content.get() : nullptr;
    if (!content) return;
    // The inverse of the glide's target, giving the point in page coordinates now in view. With
    // pages at 0 and 1000 and the content at -600, that point is 600; the distances are 600 and
    // 400, so the second page wins.
    const glm::vec2 at = -content->anchoredPosition();
    int nearest = -1;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < static_cast<int>(content->node()->childCount()); ++i) {
        engine::RectTransform* page = rectOf(content->node()->child(static_cast<size_t>(i)));
        if (!page) continue;
        const float d = glm::distance(page->anchoredPosition(), at);
        // Strictly nearer only: of two pages as near, the lower one stays.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // Dragging within the same page skips setCurrPage, which would otherwise set up the controls
    // and the indicator again for nothing.
    if (nearest >= 0 && nearest != _curPage) setCurrPage(nearest);
}

void UiSkin::event_dragEnd() { changePageAnim(); }

void UiSkin::event_left() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    // On the first page the number stays 0, and the glide just brings the view back to it.
    setCurrPage(std::max(0, _curPage - 1));
    changePageAnim();
}

void UiSkin::event_right() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    const int pages = maxPage();
    // Without pages there is nowhere to step to (and nothing to divide by).
    setCurrPage(pages > 0 ? (_curPage + 1) % pages : 0);
    changePageAnim();
}

// One bit per reason: with a page move (1) and a draw (2) running, _busy is 3; the end of the move
// leaves 2, and the view stays disabled until the draw clears its own bit.
void UiSkin::setBusy(BusyReason reason, bool on) {
    if (on)
        _busy |= reason;
    else
        _busy &= ~static_cast<unsigned>(reason);
    if (engine::ScrollView* view = scrollContent.get()) view->setEnabled(_busy == 0);
}

// --- the diamond draw ---------------------------------------------------------------------

void UiSkin::event_useDiamond() {
    if (isAniming()) return;
    MrData* data = MrData::GetInstance();
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    // Every diamond skin owned (or no price list): nothing to draw, nothing charged.
    if (!canDraw()) return;
    // canDraw has just made sure that this cost entry exists. The price is read before the new
    // skin is added, because adding it raises the owned count and with it the price.
    const int64_t price = data->getHammerSkinCost(data->getOwnHammerSkinCount(SKIN_TYPE_DIAMOND))->diamondcost();
    if (data->currDiamond() < price) {
        openLackDiamond();
        return;
    }

    if (engine::Animation* burst = grainDiamond.get()) burst->play();
    // Payment and prize are both stored before the highlight starts. The run only plays out a
    // result already settled, so closing the screen halfway loses neither.
    data->setCurrDiamond(data->currDiamond() - price);

    const size_t n = diamondSkinList.size();
    const size_t target = static_cast<size_t>(engine::Random::range(0, static_cast<int>(n)));
    data->addOwnHammerSkin(diamondSkinList[target]->skinid());

    // The tween starts from -1 too, so its starting value counts as no change and makes no sound.
    // _drawCount keeps the number of cells the run was planned with.
    _drawStep = -1;
    _drawCount = n;
    setBusy(BUSY_DRAW, true);
    // Comes after the skin was added, so the label already asks the price of the following draw
    // while the counter runs down.
    refreshUiDiamond(true);

    engine::Handle<UiSkin> self(this);
    // Whole laps plus the target, so the last step lands on the winner: with 5 locked skins and
    // target 2, last is 17, and 17 mod 5 is 2.
    const int last = static_cast<int>(target + DRAW_RUNS * n);
    _drawTween = engine::Engine::current()
                     ->tweens()
                     .fromTo<int>(
                         [self](int value) {
                             if (UiSkin* v = self.get()) v->onDrawStep(value);
                         },
                         -1, last, DRAW_TIME)
                     .setTarget(this)
                     .onComplete([self, target] {
                         if (UiSkin* v = self.get()) v->onDrawEnd(target);
                     });
}

void UiSkin::openLackDiamond() {
    MrUi* ui = MrUi::GetInstance();
    // A further tap while the offer is open must not stack a second one on it.
    if (ui->isOpen<UiLackDiamondProxy>()) return;
    UiLackDiamondProxy* lack = ui->open<UiLackDiamondProxy>(UiLayer::Normal);
    if (!lack) return;
    // The offer pays as it closes: the diamonds then fly into this screen's counter.
    engine::Handle<UiSkin> self(this);
    lack->cbUiCloseStart.add([self](BaseUiProxy&) {
        // A balance above the amount on show is the sign that diamonds came in; if it is not
        // higher, there is no flight.
        UiSkin* view = self.get();
        if (view && MrData::GetInstance()->currDiamond() > view->cachedDiamond)
            view->startRoutine(view->playRewardDiamondAnim());
    });
}

void UiSkin::onDrawStep(int value) {
    // The tween can report the same step more than once; passing over repeats gives one sound per
    // step. The zero count is ruled out because cellAt divides by it.
    if (value == _drawStep || _drawCount == 0) return;
    const size_t n = _drawCount;
    auto cellAt = [&](int step) -> RandomSlotCell* {
        const size_t i = static_cast<size_t>(step) % n;
        return i < diamondSkinCells.size() ? diamondSkinCells[i].get() : nullptr;
    };
    // Darkens the cell lit last, whatever its number, so the highlight leaves no trail even when a
    // slow frame makes the tween jump over steps.
    if (_drawStep >= 0)
        if (RandomSlotCell* cell = cellAt(_drawStep)) cell->setIsRandomActive(false);
    _drawStep = value;
    // Step -1 stands for no cell and must not reach cellAt, where the conversion to an unsigned
    // index would turn it into a huge number.
    if (value < 0) return;
    if (RandomSlotCell* cell = cellAt(value)) cell->setIsRandomActive(true);
    MrAudio::GetInstance()->playSound(SOUND_WARN);
}

void UiSkin::onDrawEnd(size_t target) {
    // The index was chosen when the run began, so it is checked against both lists again. If it no
    // longer fits, only the busy bit is cleared and no result screen opens.
    if (target >= diamondSkinCells.size() || target >= diamondSkinList.size()) {
        setBusy(BUSY_DRAW, false);
        return;
    }
    // The run ends on the target; whichever cell is lit goes dark.
    for (const auto& c : diamondSkinCells)
        if (RandomSlotCell* cell = c.get()) cell->setIsRandomActive(false);
    // Copied out before the erasing below, since the callbacks further down still need the winner
    // and its cell.
    const engine::Handle<RandomSlotCell> won = diamondSkinCells[target];
    const ProtoHammerSkin* skin = diamondSkinList[target];
    setStatus(won.get(), SkinCellStatus::Unlock);
    // Both lists lose the same index, which keeps them parallel for the next draw.
    diamondSkinCells.erase(diamondSkinCells.begin() + static_cast<std::ptrdiff_t>(target));
    diamondSkinList.erase(diamondSkinList.begin() + static_cast<std::ptrdiff_t>(target));
    _drawStep = -1;
    _drawCount = 0;
    setBusy(BUSY_DRAW, false);
    // The price label has moved on already; the button may have nothing left to draw.
    refreshDrawButton();

    auto* result = MrUi::GetInstance()->open<UiResultSkinProxy>(UiLayer::Normal);
    result->cbUiOpenStart.add([skin](BaseUiProxy& p) {
        if (BaseUi* view = p.baseUi.get()) UiResultSkin::showOn(*view, *skin);
    });
    engine::Handle<UiSkin> self(this);
    const int32_t wonId = skin->skinid();
    // The id is kept to compare with the skin in use as the result screen closes; the handles
    // cover the case that this screen or its cell has gone by then.
    result->cbUiCloseStart.add([self, won, wonId](BaseUiProxy&) {
        UiSkin* view = self.get();
        RandomSlotCell* cell = won.get();
        // Only when the player chose to use it; otherwise the selection stays as it was.
        if (view && cell && MrData::GetInstance()->currHammerSkinId() == wonId) view->markSelected(cell);
    });
}

// --- the advertisement --------------------------------------------------------------------

void UiSkin::event_reward() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    if (isAniming()) return;
    // Set before the request goes out: an answer that came back at once would otherwise clear the
    // bit first and leave the screen busy afterwards.
    setBusy(BUSY_AD, true);
    // Only the first answer to this request counts. The diamonds are paid even if the screen
    // has closed meanwhile: the player has watched the advertisement.
    engine::Handle<UiSkin> self(this);
    GameExtension::CreateRewardAd(VaskSdkUtil::GetInstance(), GameAd::Click_SkinDiamondReward, [self](bool succ) {
        if (succ) {
            MrData* data = MrData::GetInstance();
            data->setCurrDiamond(Saturating::add(data->currDiamond(), data->hammerSkinReward()));
            // Sent after the balance has been raised, so listeners read the new amount.
            MrEvent::GetInstance()->dispatch(GameEvent::LACK_REWARD_DIAMOND);
        } else {
            UiGameExtension::toastNoAd();
        }
        // Only this last part needs the screen, to fly the diamonds in and end the busy time.
        if (UiSkin* view = self.get()) view->onRewardAd(succ);
    });
}

void UiSkin::onRewardAd(bool succ) {
    if (succ) startRoutine(playRewardDiamondAnim());
    // Cleared after a failure as well; a bit left standing would make the screen ignore draws and
    // advertisements and keep the page view disabled.
    setBusy(BUSY_AD, false);
}

engine::Routine UiSkin::playRewardDiamondAnim() {
    co_await engine::nextFrame();
    const float longest = UiRewardFlight{.screen = node(),
                                         .holder = connDiamondAnim.get(),
                                         .from = diamondAnimStart.get(),
                                         .to = diamondAnimEnd.get(),
                                         .count = DIAMOND_ANIM_COUNT,
                                         .spread = diamondAnimRandom,
                                         // The diamonds keep their size.
                                         .minScale = 1.0f,
                                         .longestTime = diamondAnimTime}
                              .launch();
    // The count starts as the first diamonds can land (the shortest flight is half the longest
    // possible), so the counter runs up while they arrive.
    const float firstLanding = std::min(longest, diamondAnimTime * 0.5f);
    // With diamondAnimTime 1 and a longest flight of 0.9, the count starts after 0.5 seconds and
    // the routine waits another 0.4. A longest flight of 0.3 gives 0.3 and then 0; taking the
    // smaller value keeps the second wait from going negative.
    co_await engine::seconds(firstLanding);
    // Counts to the balance at this moment, not to an amount noted at the launch, so a draw paid
    // during the flight is already taken into account.
    refreshUiDiamond(true);
    co_await engine::seconds(longest - firstLanding);
}

void UiSkin::event_close() {
    MrAudio::GetInstance()->playSound(SOUND_CLICK);
    close();
}
