// The key reward screen on real game data, tapped as a player does: the deal (random order, at most
// nine cells, the best prize previewed, skin prizes only while a key skin is left to win), keys
// spent one per opened cell and never by a refused tap, the offer of three keys by advertisement,
// the payments (gold at once, diamonds flying into the counter, a skin shown on its result screen),
// and the two ways out with the close-start callbacks the game screen relies on.
#include <algorithm>
#include <any>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/text/Catalogue.h"
#include "ui/GameTexts.h"
#include "PlayFixture.h"
#include "core/GameEvent.h"
#include "core/CommonExtension.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "core/VaskSdkUtil.h"
#include "data/MrData.h"
#include "engine/log/Log.h"
#include "engine/ui/Animation.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteSheet.h"
#include "engine/ui/Template.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TypeBuilder.h"
#include "gameplay/BuildingBox.h"
#include "screens/RandomSlotCell.h"
#include "screens/ScreenTypes.h"
#include "screens/UiGame.h"
#include "screens/UiResultKey.h"
#include "ui/ImageText.h"
#include "ui/proxies/UiGameProxy.h"
#include "ui/proxies/UiResultKeyProxy.h"
#include "ui/proxies/UiResultSkinProxy.h"
#include "ui/proxies/UiResultSuccProxy.h"

namespace {

using testing_support::EventRecorder;

// The statuses are kept as plain ints because setCurrFrame and currFrame work in ints, which also
// lets the cell test write values such as 5 and -1 that no status has.
constexpr int LOCK = static_cast<int>(ResultKeyCellStatus::Lock);
constexpr int UNLOCK = static_cast<int>(ResultKeyCellStatus::UnLock);
constexpr const char* SKIN_RESULT_TEMPLATE = "ui/UiResultSkin.json";

// Quality comes before value throughout these helpers: gold(1, 300) is an entry of quality 1 that
// pays 300, while gold(5, 1) would be the better prize although it pays less.
ProtoKeyReward reward(int32_t quality, int32_t type, int32_t value, const std::string& icon) {
    ProtoKeyReward r;
    r.set_rewardquality(quality);
    r.set_rewardtype(type);
    r.set_rewardvalue(value);
    r.set_rewardicon(icon);
    return r;
}
// The default icon is shared by the plain entries. A test that must tell two entries apart by
// their picture passes its own icon name, as the preview cases do with gold_pile.
ProtoKeyReward gold(int32_t quality, int32_t value, const std::string& icon = "gold_small") {
    return reward(quality, REWARD_TYPE_GOLD, value, icon);
}
ProtoKeyReward diamond(int32_t quality, int32_t value, const std::string& icon = "diamond_small") {
    return reward(quality, REWARD_TYPE_DIAMOND, value, icon);
}
// Neither the zero value nor the icon name is expected on the screen: a skin cell has an empty
// count and shows the icon of the key skin picked for the deal.
ProtoKeyReward skin(int32_t quality) { return reward(quality, REWARD_TYPE_SKIN, 0, "skin"); }

// The key skins of the test content and their icons.
constexpr int32_t KEY_SKIN_A = 6;
constexpr int32_t KEY_SKIN_B = 7;

// A test first calls loadContent, which sets data, then open, which sets the key count and proxy
// and returns the view. The other helpers tap that view or read it. The game test at the end loads
// its own content and therefore sets data and proxy by hand.
class UiResultKeyTest : public testing_support::PlayFixture {
protected:
    // The components are registered by name before a template that names them is instantiated. The
    // two icon files match the icon names loadContent gives its skins, so the wait for icons in
    // open can end for skin prizes too.
    UiResultKeyTest() {
        engine::ComponentRegistry::global().add<UiResultKey>("UiResultKey");
        engine::ComponentRegistry::global().add<RandomSlotCell>("RandomSlotCell");
        const std::string icon =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"100\"><rect width=\"120\" "
            "height=\"100\" fill=\"#8f6bff\"/></svg>";
        resourcesFolder.write("img/hammerSkin/key_a.svg", icon);
        resourcesFolder.write("img/hammerSkin/key_b.svg", icon);
    }
    // cbSetSkin is static and outlives the test. A test may store a lambda there that refers to
    // its own locals, so it is cleared here before the next test could call it.
    ~UiResultKeyTest() override { UiResultKey::cbSetSkin = nullptr; }

    // One key level, the given key rewards, skin 0 (of the diamond kind, owned from the start) and
    // two key skins.
    void loadContent(const std::vector<ProtoKeyReward>& rewards) {
        LevelMap map;
        testing_support::addLevel(map, 1)->set_type(TYPE_KEY);
        map.add_hammerpowers()->set_value(100);
        map.add_hammersizes()->set_value(1);
        map.add_hammergolds()->set_value(10);
        // Table order matters: the deal and preview cases name their expected entries by index
        // into data->keyRewardList().
        for (const ProtoKeyReward& r : rewards) *map.add_keyrewards() = r;
        auto addSkin = [&](int32_t id, int32_t type, const std::string& icon) {
            ProtoHammerSkin* s = map.add_hammerskins();
            s->set_skinid(id);
            s->set_skintype(type);
            s->set_skinmodel("classic");
            s->set_skinicon(icon);
        };
        addSkin(0, SKIN_TYPE_DIAMOND, "key_a");
        addSkin(KEY_SKIN_A, SKIN_TYPE_KEY, "key_a");
        addSkin(KEY_SKIN_B, SKIN_TYPE_KEY, "key_b");
        map.add_hammerskincosts()->set_diamondcost(50);
        data = load(map);
        // A failed ASSERT leaves only this helper, not the test that called it, so the failure is
        // recorded while the caller still runs on.
        ASSERT_TRUE(data->isDataLoaded) << data->loadError();
    }

    // Opens the screen with keys held and runs frames until every icon has arrived.
    UiResultKey* open(int32_t keys) {
        // The count has to be set before the screen opens, since it decides the controls the tests
        // expect straight afterwards: open(3) shows the key row, open(0) the offer.
        data->setCurrKey(keys);
        proxy = openShown<UiResultKeyProxy>();
        UiResultKey* view = viewOf<UiResultKey>(proxy);
        EXPECT_NE(view, nullptr) << "the template's root is not the key reward screen";
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // with EXPECT and null is returned. Callers check for null before they use the view.
        if (!view) return nullptr;
        runUntil([view] {
            for (const auto& c : view->keyRewardCells)
                if (!c->imgGood->sprite()) return false;
            return true;
        });
        return view;
    }

    // The handle turns null when the proxy is destroyed, and that ends the wait. Afterwards
    // neither the view nor the proxy member may be used until open has been called again. Tests
    // that loop over cases call this so that each round starts with a new screen.
    void closeAndWait(UiResultKey* view) {
        engine::Handle<BaseUiProxy> h(view->proxy.get());
        view->close();
        runUntil([h] { return !h; });
    }

    // The first cell not yet opened whose reward is of that type.
    static RandomSlotCell* cellOf(const UiResultKey* view, int32_t type) {
        // keyRewardList and keyRewardCells run in parallel, so index i means the same prize in
        // both. An opened cell leaves both lists, which is why the first match is a closed one.
        // Null means that no closed cell of the type is left.
        for (size_t i = 0; i < view->keyRewardList.size(); ++i)
            if (view->keyRewardList[i]->rewardtype() == type) return view->keyRewardCells[i].get();
        return nullptr;
    }

    // Taps a cell and runs frames until the screen is no longer busy.
    void openAndWait(UiResultKey* view, RandomSlotCell* cell) {
        // The tap sets isAniming before it returns, so the wait cannot end before the opening has
        // begun. A refused tap leaves the flag as it was and is not reported here, so callers
        // check the effect they expect.
        ASSERT_NE(cell, nullptr);
        tap(cell->node());
        ASSERT_TRUE(runUntil([view] { return !view->isAniming; }));
    }

    // Hidden toggles are fetched too and then filtered by their own active flag. The result
    // therefore does not depend on whether the key row itself is showing, and the toggles can
    // still be counted after the offer has replaced the row.
    static std::vector<engine::Toggle*> keyToggles(const UiResultKey* view) {
        std::vector<engine::Toggle*> shown;
        for (engine::Toggle* t : view->connKeys->getComponentsInChildren<engine::Toggle>(true))
            if (t->node()->activeSelf()) shown.push_back(t);
        return shown;
    }
    // Spent keys stay visible but stop being interactable, so this count follows the keys held:
    // opening three cells takes it through 3, 2, 1 and 0.
    static int interactableKeys(const UiResultKey* view) {
        const auto toggles = keyToggles(view);
        return static_cast<int>(std::count_if(toggles.begin(), toggles.end(), [](auto* t) { return t->interactable(); }));
    }

    // The controls that show: k (key row), r (offer), c (closing), in that order.
    static std::string controls(const UiResultKey* view) {
        // One string checks all three controls at once: "r" also says that the key row and the
        // closing control are hidden. Keys and cells left give "k", cells without a key give "r",
        // and no cells left give "c" even if a key remains.
        std::string shown;
        if (view->connKeys->activeSelf()) shown += "k";
        if (view->connReward->activeSelf()) shown += "r";
        if (view->connConfirm->activeSelf()) shown += "c";
        return shown;
    }

    // The host's list grows over the whole test and is not reset when a screen closes, so a count
    // covers every screen opened so far.
    int placements(const std::string& name) const {
        return static_cast<int>(
            std::count_if(host->shown.begin(), host->shown.end(), [&](const auto& s) { return s.placement == name; }));
    }

    // A missing image, sprite or sheet gives an empty path, so the caller's comparison fails with
    // a readable difference instead of a crash. The conditional makes a new value, which the const
    // reference keeps alive until the function returns.
    static std::string spritePath(const engine::Image* image) {
        const auto& s = image ? image->sprite() : nullptr;
        return s && s->sheet ? s->sheet->path() : std::string();
    }

    // The skin result screen cannot open: its template is gone.
    void removeSkinResultTemplate() { std::filesystem::remove(resourcesFolder.path() / SKIN_RESULT_TEMPLATE); }
    // A stand-in for the skin result screen: a bare view, so that its opening can be watched.
    void writeSkinResultStandIn() {
        resourcesFolder.write(SKIN_RESULT_TEMPLATE,
                              R"({"name": "UiResultSkin", "anchor": "stretch", "components": [{"type": "BaseUi"}]})");
    }

    // The fixture owns neither object. data is set by loadContent, and proxy is replaced by each
    // open and dangles once its screen has been destroyed.
    MrData* data = nullptr;
    UiResultKeyProxy* proxy = nullptr;
};

// --- the cell -----------------------------------------------------------------------------

TEST_F(UiResultKeyTest, ACellMapsItsStatusAndHighlightOntoItsOwnNodesAlsoWhenCloned) {
    engine::Node* parent = ui->objNormalRoot->createChild("cells");
    parent->addComponent<engine::RectTransform>();
    std::shared_ptr<const engine::Template> loaded;
    // The template arrives through a callback, possibly some frames later. The shared pointer both
    // signals the arrival and keeps the template alive while it is instantiated.
    MrNative::GetInstance()->loadRes<engine::Template>("ui/cell/KeyRewardCell",
                                                       [&](std::shared_ptr<const engine::Template> t) { loaded = t; });
    ASSERT_TRUE(runUntil([&] { return loaded != nullptr; }));
    ASSERT_NE(loaded->instantiate(parent), nullptr);
    auto* host = parent->getComponent<engine::RectTransform>();
    // Two more than the template gives: clones of the first.
    const auto cells = CommonExtension::CloneInner<RandomSlotCell>(host, 3);
    ASSERT_EQ(cells.size(), 3u);
    for (RandomSlotCell* cell : cells) {
        ASSERT_EQ(cell->frameSprites.size(), 2u);
        // A clone that had merely copied the pointers would still refer to the first cell's nodes
        // and change that cell instead of itself. Each reference must therefore lie below the
        // clone's own node.
        EXPECT_TRUE(cell->imgFrame->node()->isChildOf(cell->node())) << "a clone drives the original's frame";
        EXPECT_TRUE(cell->objActive->isChildOf(cell->node()));
        EXPECT_TRUE(cell->conGood->node()->isChildOf(cell->node()));
        EXPECT_TRUE(cell->txtCount->node()->isChildOf(cell->node()));
    }

    // Both values without a picture are written while the frame shows LOCK, so reading LOCK
    // afterwards means nothing changed. The last write of UNLOCK shows that the cell still accepts
    // a valid status after them.
    struct Step {
        int write;
        int read; // what currFrame reads afterwards
    };
    // A status without a picture leaves the frame as it was.
    for (Step s : {Step{UNLOCK, UNLOCK}, Step{LOCK, LOCK}, Step{5, LOCK}, Step{-1, LOCK}, Step{UNLOCK, UNLOCK}}) {
        cells[2]->setCurrFrame(s.write);
        EXPECT_EQ(cells[2]->currFrame(), s.read) << "after writing " << s.write;
        EXPECT_EQ(cells[0]->currFrame(), LOCK) << "the original followed its clone";
    }
    // The status is read back from the picture being shown, so a frame without a sprite has no
    // status and reads -1.
    cells[2]->imgFrame->setSprite(nullptr);
    EXPECT_EQ(cells[2]->currFrame(), -1);

    // Switching on, off and on again covers both changes, and the first cell is checked each time
    // because it must not follow its clone.
    for (bool on : {true, false, true}) {
        cells[1]->setIsRandomActive(on);
        EXPECT_EQ(cells[1]->isRandomActive(), on);
        EXPECT_EQ(cells[1]->objActive->activeSelf(), on);
        EXPECT_FALSE(cells[0]->isRandomActive());
    }
}

// --- the deal -----------------------------------------------------------------------------

struct DealCase {
    // The name becomes part of the generated test name, so it must be unique within the suite and
    // consist of characters allowed in an identifier.
    const char* name;
    std::vector<ProtoKeyReward> table;
    // When true, both key skins are added to the owned ones before the screen opens, so none is
    // left to win.
    bool ownEveryKeySkin;
    // Indices into the table of the entries that must be dealt.
    std::vector<int> dealt;
};

// GoogleTest finds this function by argument type and uses it to print the parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const DealCase& c, std::ostream* os) { *os << c.name; }

class UiResultKeyDealTest : public UiResultKeyTest, public ::testing::WithParamInterface<DealCase> {};

TEST_P(UiResultKeyDealTest, DealsTheEligibleEntriesFaceDownOnWobblingCells) {
    const DealCase& c = GetParam();
    loadContent(c.table);
    if (c.ownEveryKeySkin) {
        data->addOwnHammerSkin(KEY_SKIN_A);
        data->addOwnHammerSkin(KEY_SKIN_B);
    }
    // Capturing starts before the screen opens, so anything logged during the deal or while the
    // icons load fails the test.
    engine::LogCapture log;
    UiResultKey* view = open(3);
    ASSERT_NE(view, nullptr);
    // The text after the macro is evaluated only on failure, when there is at least one line, so
    // front is never called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    // The deal order is random, so the entries are compared as multisets. Comparing addresses
    // instead of contents keeps entries with equal contents apart, notices one dealt twice, and
    // shows that the screen points into the table itself.
    std::multiset<const ProtoKeyReward*> expected, got(view->keyRewardList.begin(), view->keyRewardList.end());
    for (int i : c.dealt) expected.insert(&data->keyRewardList()[i]);
    EXPECT_EQ(got, expected);
    ASSERT_EQ(view->keyRewardCells.size(), view->keyRewardList.size());
    // The skin is picked from what is left to win, whether or not the table holds a skin prize:
    // the case with only gold and diamond entries still expects one.
    if (c.ownEveryKeySkin) {
        EXPECT_EQ(view->randomHammerSkin, nullptr);
    } else {
        ASSERT_NE(view->randomHammerSkin, nullptr);
        EXPECT_EQ(view->randomHammerSkin->skintype(), SKIN_TYPE_KEY);
    }

    // Exactly the dealt cells show; the template's others are hidden.
    int shown = 0;
    for (RandomSlotCell* cell : view->connGood->getComponentsInChildren<RandomSlotCell>(true))
        shown += cell->node()->activeSelf();
    EXPECT_EQ(shown, static_cast<int>(view->keyRewardCells.size()));

    std::set<float> phases;
    for (size_t i = 0; i < view->keyRewardCells.size(); ++i) {
        RandomSlotCell* cell = view->keyRewardCells[i].get();
        const ProtoKeyReward& r = *view->keyRewardList[i];
        EXPECT_EQ(cell->currFrame(), LOCK);
        EXPECT_FALSE(cell->isRandomActive());
        EXPECT_FALSE(cell->conGood->node()->activeSelf()) << "a face-down cell shows its prize";
        EXPECT_EQ(cell->txtCount->text(), r.rewardtype() == REWARD_TYPE_SKIN ? "" : std::to_string(r.rewardvalue()));
        const std::string icon = r.rewardtype() == REWARD_TYPE_SKIN ? iconPath(*view->randomHammerSkin) : iconPath(r);
        EXPECT_EQ(spritePath(cell->imgGood.get()), icon);
        EXPECT_EQ(cell->imgGood->rectTransform()->sizeDelta(), cell->imgGood->sprite()->size) << "the icon's native size";
        auto* player = cell->getComponent<engine::Animation>();
        ASSERT_TRUE(player && player->isPlaying(UiResultKey::ANIM_IDLE));
        phases.insert(player->state(UiResultKey::ANIM_IDLE)->time);
    }
    // Two different times are enough to show that the cells do not move together. The check does
    // not ask for a separate phase per cell, and a single cell has nothing to be compared with.
    if (view->keyRewardCells.size() > 1) {
        EXPECT_GT(phases.size(), 1u) << "the cells wobble in step";
    }
}

// With twelve entries, 0 to 8 are dealt, including the skin at index 6, and 9 to 11 are dropped.
// With all key skins owned, the skins at 0 and 2 fall out of five entries and leave 1, 3 and 4.
INSTANTIATE_TEST_SUITE_P(
    Tables, UiResultKeyDealTest,
    ::testing::Values(DealCase{"TwelveEntriesDealTheFirstNine",
                               {gold(1, 1), gold(1, 2), gold(1, 3), diamond(1, 4), gold(1, 5), gold(1, 6), skin(1),
                                gold(1, 8), gold(1, 9), gold(1, 10), gold(1, 11), gold(1, 12)},
                               false,
                               {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                      DealCase{"SkinPrizesAreLeftOutWhenEveryKeySkinIsOwned",
                               {skin(9), gold(1, 10), skin(8), diamond(2, 5), gold(3, 30)},
                               true,
                               {1, 3, 4}},
                      DealCase{"SkinPrizesStandForAKeySkinStillToWin", {skin(9), gold(1, 10), skin(8)}, false, {0, 1, 2}},
                      DealCase{"FewerEntriesDealFewerCells", {gold(1, 10), diamond(2, 5)}, false, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BestCase {
    const char* name;
    std::vector<ProtoKeyReward> table;
    bool ownEveryKeySkin;
    int best; // index into the table
    // Chooses where the expected icon comes from: the skin picked for the deal when true, the
    // table entry itself when false.
    bool previewsSkin;
};

void PrintTo(const BestCase& c, std::ostream* os) { *os << c.name; }

class UiResultKeyBestTest : public UiResultKeyTest, public ::testing::WithParamInterface<BestCase> {};

TEST_P(UiResultKeyBestTest, PreviewsTheBestPrizeOfTheDeal) {
    const BestCase& c = GetParam();
    loadContent(c.table);
    if (c.ownEveryKeySkin) {
        data->addOwnHammerSkin(KEY_SKIN_A);
        data->addOwnHammerSkin(KEY_SKIN_B);
    }
    UiResultKey* view = open(3);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->bestReward, &data->keyRewardList()[c.best]);
    // The preview has its own picture to wait for, because open waits only for the icons of the
    // cells.
    ASSERT_TRUE(runUntil([view] { return view->imgBest->sprite() != nullptr; }));
    EXPECT_TRUE(view->imgBest->enabled()) << "the preview stays hidden";
    const std::string icon = c.previewsSkin ? iconPath(*view->randomHammerSkin) : iconPath(data->keyRewardList()[c.best]);
    EXPECT_EQ(spritePath(view->imgBest.get()), icon);
}

// In the first case the qualities are 1, 5, 3, 5. The second 5 does not beat the first, so index 1
// stays best however the cells were shuffled. In the last case the skin of quality 9 is not dealt,
// so the 4 at index 2 beats the 3.
INSTANTIATE_TEST_SUITE_P(
    Tables, UiResultKeyBestTest,
    ::testing::Values(
        BestCase{"EqualBestQualitiesPreviewTheFirstInTableOrder",
                 {gold(1, 10), gold(5, 600, "gold_pile"), diamond(3, 5), diamond(5, 25, "diamond_pile")},
                 false,
                 1,
                 false},
        BestCase{
            "AStrictlyBetterLaterEntryWins", {gold(2, 10), diamond(1, 5), diamond(7, 50, "diamond_chest")}, false, 2, false},
        BestCase{"ASkinPrizePreviewsTheSkinToWin", {gold(3, 10), skin(9), diamond(4, 5)}, false, 1, true},
        BestCase{"ALeftOutSkinPrizeIsNotPreviewed", {gold(3, 10), skin(9), diamond(4, 5, "diamond_pile")}, true, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- keys ---------------------------------------------------------------------------------

TEST_F(UiResultKeyTest, ThreeKeysOpenThreeCellsThenTheOfferShowsAndAnAdvertisementGivesThreeMore) {
    loadContent({gold(1, 100), gold(2, 200), gold(3, 300), gold(4, 400), gold(5, 500)});
    data->setCurrGold(1000);
    UiResultKey* view = open(3);
    ASSERT_NE(view, nullptr);
    // The recorder starts after the screen has opened, so the counts below cover only what the
    // taps and the advertisement cause.
    EventRecorder events;
    EXPECT_EQ(controls(view), "k");
    EXPECT_EQ(keyToggles(view).size(), 3u);
    EXPECT_EQ(interactableKeys(view), 3);

    int64_t paid = 0;
    for (int opened = 1; opened <= 3; ++opened) {
        // The cell and its value are taken before the tap because the opened prize leaves both
        // lists. Which prize comes first depends on the shuffle, so the sum is collected as it
        // goes: 200, 500 and 100 would lead to a balance of 1800.
        RandomSlotCell* cell = view->keyRewardCells.front().get();
        paid += view->keyRewardList.front()->rewardvalue();
        tap(cell->node());
        // This waits only until the cell has turned, since the icon clip and the burst have to be
        // seen while they are still playing. The end of the busy state is awaited separately
        // below.
        ASSERT_TRUE(runUntil([cell] { return cell->currFrame() == UNLOCK; }));
        EXPECT_TRUE(cell->conGood->node()->activeSelf());
        EXPECT_TRUE(cell->getComponent<engine::Animation>()->isPlaying(UiResultKey::ANIM_ICON));
        EXPECT_TRUE(cell->node()->find("burst")->getComponent<engine::Animation>()->isPlaying()) << "no burst";
        // The coins fly into the gold counter before the next cell can be opened.
        ASSERT_TRUE(runUntil([view] { return !view->isAniming; }));
        EXPECT_EQ(data->currKey(), 3 - opened);
        EXPECT_EQ(events.count(GameEvent::KEY_CHANGE), opened);
        EXPECT_EQ(view->keyRewardCells.size(), static_cast<size_t>(5 - opened));
        EXPECT_EQ(placements("Click_ResultKeyClick"), opened);
        EXPECT_EQ(interactableKeys(view), 3 - opened);
    }
    EXPECT_EQ(data->currGold(), 1000 + paid);
    EXPECT_EQ(controls(view), "r") << "no key left, two cells left";

    tap(view->connReward->find("btnReward"));
    ASSERT_EQ(host->shown.back().placement, "Click_ResultKeyReward");
    // The screen stays busy until the advertisement's answer arrives. The test supplies that
    // answer itself: 0 after the bar grants the keys, 1 refuses them.
    EXPECT_TRUE(view->isAniming);
    VaskSdkUtil::GetInstance()->OnAdCallback("Click_ResultKeyReward|0");
    EXPECT_EQ(data->currKey(), 3);
    // Three of these events come from the opened cells and one from the gift, whose three keys
    // arrive as a single change.
    EXPECT_EQ(events.count(GameEvent::KEY_CHANGE), 4);
    EXPECT_EQ(controls(view), "k");
    EXPECT_EQ(interactableKeys(view), 3);
    EXPECT_FALSE(view->isAniming);
    // The bridge keeps the handler: a repeated answer gives nothing more.
    VaskSdkUtil::GetInstance()->OnAdCallback("Click_ResultKeyReward|0");
    EXPECT_EQ(data->currKey(), 3);
}

TEST_F(UiResultKeyTest, AnAdvertisementThatDoesNotComeGivesNoKeyAndSaysSo) {
    struct Case {
        const char* name;
        bool hostFails; // the host call itself fails; the bridge answers false a frame later
        const char* answer;
    };
    const Case cases[] = {{"the host says no", false, "Click_ResultKeyReward|1"}, {"the host call fails", true, nullptr}};
    loadContent({gold(1, 100), gold(2, 200)});
    std::vector<std::string> toasts;
    // The handler appends to a local vector, so it has to be taken off again before the test ends.
    // The owner and the id 1 given here are repeated there to name it.
    MrEvent::GetInstance()->on<std::any>(GameEvent::TOAST_MSG, EventHandler<std::any&>(this, 1, [&](std::any& v) {
                                             toasts.push_back(std::any_cast<std::string>(v));
                                         }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        // Opening with 0 also undoes the round before, which ended with three keys in hand.
        UiResultKey* view = open(0);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(controls(view), "r");
        host->failing = c.hostFails;
        tap(view->connReward->find("btnReward"));
        if (c.answer) VaskSdkUtil::GetInstance()->OnAdCallback(c.answer);
        ASSERT_TRUE(runUntil([view] { return !view->isAniming; }, 10));
        // The host must work again before the second tap, which has to reach it and be recorded.
        host->failing = false;
        // Comparing the whole vector also checks that the message came exactly once.
        EXPECT_EQ(toasts, std::vector<std::string>{engine::Catalogue::tr(GameTexts::NO_AD)});
        EXPECT_EQ(data->currKey(), 0);
        EXPECT_EQ(controls(view), "r");
        // Free again: the offer can be taken once more.
        const size_t asked = host->shown.size();
        tap(view->connReward->find("btnReward"));
        EXPECT_EQ(host->shown.size(), asked + 1);
        VaskSdkUtil::GetInstance()->OnAdCallback("Click_ResultKeyReward|0");
        EXPECT_EQ(data->currKey(), 3);
        closeAndWait(view);
    }
    // The empty lambda only fills the parameter: the registration is found by its owner and id,
    // not by the function.
    MrEvent::GetInstance()->off<std::any>(GameEvent::TOAST_MSG, EventHandler<std::any&>(this, 1, [](std::any&) {}));
}

TEST_F(UiResultKeyTest, TheAdvertisementsKeysStopAtTheLargestCount) {
    loadContent({gold(1, 100), gold(2, 200)});
    UiResultKey* view = open(0);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(controls(view), "r");
    // The tap has to come before the count is changed, because the offer shows only while no key
    // is left.
    tap(view->connReward->find("btnReward"));
    // The saved count changed under the screen (a tampered save) before the answer came.
    data->setCurrKey(std::numeric_limits<int32_t>::max() - 1);
    // Only one of the three keys fits above max - 1. A plain addition would overflow the 32-bit
    // count, so the result has to stop at the maximum.
    VaskSdkUtil::GetInstance()->OnAdCallback("Click_ResultKeyReward|0");
    EXPECT_EQ(data->currKey(), std::numeric_limits<int32_t>::max());
}

TEST_F(UiResultKeyTest, ARefusedTapSpendsNoKeyAndOpensNothing) {
    struct Case {
        const char* name;
        int32_t keys;
        // Brings the screen into the state of the case and returns the cell to tap then.
        std::function<RandomSlotCell*(UiResultKey*)> prepare;
    };
    const Case cases[] = {
        {"a cell already opened", 3,
         [this](UiResultKey* v) {
             RandomSlotCell* cell = cellOf(v, REWARD_TYPE_GOLD);
             openAndWait(v, cell);
             return cell;
         }},
        {"another cell while one opens", 3,
         [this](UiResultKey* v) {
             // The test does not wait here on purpose: the second cell has to be tapped while the
             // first is still opening.
             tap(v->keyRewardCells[0]->node());
             EXPECT_TRUE(v->isAniming);
             return v->keyRewardCells[1].get();
         }},
        {"a cell while diamonds fly", 3,
         [this](UiResultKey* v) {
             // The opened cell leaves the list when its tap clip is over, so three cells becoming
             // two marks the start of the flight, during which the screen is still busy.
             tap(cellOf(v, REWARD_TYPE_DIAMOND)->node());
             // Past the tap clip, into the flight.
             runUntil([v] { return v->keyRewardCells.size() == 2; });
             EXPECT_TRUE(v->isAniming);
             return v->keyRewardCells[0].get();
         }},
        {"a cell without a key", 0, [](UiResultKey* v) { return v->keyRewardCells[0].get(); }},
    };
    loadContent({gold(1, 100), diamond(2, 5), gold(3, 300)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiResultKey* view = open(c.keys);
        ASSERT_NE(view, nullptr);
        RandomSlotCell* cell = c.prepare(view);
        ASSERT_NE(cell, nullptr);
        // These values are read after prepare, which may itself have spent a key. In the first
        // case 3 has already become 2, and the refused tap must leave it at 2.
        const int32_t keys = data->currKey();
        const int frame = cell->currFrame();
        const size_t left = view->keyRewardCells.size();
        EventRecorder events;
        tap(cell->node());
        EXPECT_EQ(data->currKey(), keys);
        EXPECT_EQ(events.count(GameEvent::KEY_CHANGE), 0);
        // Whatever was under way ends; the refused cell stays as it was.
        runUntil([view] { return !view->isAniming; });
        // The extra frames give a late effect of the refused tap time to show before the state is
        // compared.
        frames(30);
        EXPECT_EQ(cell->currFrame(), frame);
        // The count may fall, because a cell that was opening when the refused tap came can still
        // leave the list. The refused cell is therefore judged by its own frame and not by this
        // size.
        EXPECT_LE(view->keyRewardCells.size(), left);
        EXPECT_EQ(data->currKey(), keys);
        closeAndWait(view);
    }
}

// --- payments -----------------------------------------------------------------------------

TEST_F(UiResultKeyTest, AGoldCellPaysAtOnceWithoutAnEvent) {
    loadContent({gold(1, 300), gold(2, 700)});
    data->setCurrGold(1000);
    UiResultKey* view = open(3);
    ASSERT_NE(view, nullptr);
    std::vector<std::string> dispatched;
    // The observer sees the key of every dispatch and refers to a local vector, so it is replaced
    // by an empty one as soon as the cell has finished.
    MrEvent::setDispatchObserver([&](const std::string& key) { dispatched.push_back(key); });
    const int32_t value = view->keyRewardList.front()->rewardvalue();
    openAndWait(view, view->keyRewardCells.front().get());
    MrEvent::setDispatchObserver({});
    EXPECT_EQ(data->currGold(), 1000 + value);
    EXPECT_EQ(data->currDiamond(), 0);
    // The key's change and nothing else: no reward event.
    EXPECT_EQ(dispatched, std::vector<std::string>{GameEvent::KEY_CHANGE});
    for (engine::Image* dia : view->connDiaAnim->getComponentsInChildren<engine::Image>(true))
        EXPECT_FALSE(dia->node()->activeSelf());
}

TEST_F(UiResultKeyTest, AGoldOrDiamondCellFliesTwentyImagesIntoItsCounterThenCountsUp) {
    struct Case {
        const char* name;
        int32_t type;
        // Pointers to members let one test body serve both currencies: the holder of the flying
        // images, the point they fly to, the holder that must stay empty, and the label that
        // counts.
        engine::Handle<engine::Node> UiResultKey::*holder;
        engine::Handle<engine::Node> UiResultKey::*end;
        engine::Handle<engine::Node> UiResultKey::*other;
        engine::Handle<ImageText> UiResultKey::*label;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"diamonds", REWARD_TYPE_DIAMOND, &UiResultKey::connDiaAnim, &UiResultKey::diaAnimEnd, &UiResultKey::connGoldAnim,
         &UiResultKey::txtDiamond, "100", "125"},
        {"gold", REWARD_TYPE_GOLD, &UiResultKey::connGoldAnim, &UiResultKey::goldAnimEnd, &UiResultKey::connDiaAnim,
         &UiResultKey::txtGold, "1.0K", "1.7K"},
    };
    loadContent({diamond(1, 25), gold(2, 700)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both balances are set again in each round because the round before has paid into one of
        // them. From there 100 + 25 reads 125, and 1000 + 700 reads 1.7K.
        data->setCurrDiamond(100);
        data->setCurrGold(1000);
        UiResultKey* view = open(3);
        ASSERT_NE(view, nullptr);
        ImageText* label = (view->*c.label).get();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.before);
        RandomSlotCell* cell = cellOf(view, c.type);
        tap(cell->node());
        ASSERT_TRUE(runUntil([&] { return cell->currFrame() == UNLOCK; }));
        // The flight begins when the cell turns, so the time is taken here and not at the tap,
        // which comes a whole clip earlier.
        const float flightStart = engine::Time::time();

        EXPECT_TRUE(view->isAniming);
        auto flyingIn = [](engine::Node* holder) {
            std::vector<engine::Image*> flying;
            for (engine::Image* image : holder->getComponentsInChildren<engine::Image>(true))
                if (image->node()->activeSelf()) flying.push_back(image);
            return flying;
        };
        const std::vector<engine::Image*> flying = flyingIn((view->*c.holder).get());
        ASSERT_EQ(flying.size(), static_cast<size_t>(UiResultKey::DIA_ANIM_COUNT));
        EXPECT_TRUE(flyingIn((view->*c.other).get()).empty());
        for (engine::Image* image : flying) {
            const float s = image->node()->localScale().x;
            // The images start at varying sizes, with rewardAnimScaleRandom as the lower limit and
            // full size as the upper one.
            EXPECT_GE(s, view->rewardAnimScaleRandom);
            EXPECT_LE(s, 1.0f);
        }
        EXPECT_EQ(label->text(), c.before) << "the label waits for the flight";

        // The label runs up while the images land, through amounts between, to the balance.
        std::set<std::string> shown;
        // The predicate also collects the label's text each time it is checked, so the amounts
        // between the two balances are recorded while the wait runs.
        ASSERT_TRUE(runUntil([&] {
            shown.insert(label->text());
            return !view->isAniming;
        }));
        EXPECT_NE(label->text(), c.before) << "the count has begun by the time the last image lands";
        // No image may take longer than rewardAnimTimeRandom. The two extra frames allow for the
        // steps at which the start and the end are noticed.
        EXPECT_LE(engine::Time::time() - flightStart, view->rewardAnimTimeRandom + 2 * FRAME);
        const glm::vec3 end = (view->*c.end)->position();
        for (engine::Image* image : flying) {
            EXPECT_FALSE(image->node()->activeSelf());
            EXPECT_LT(glm::distance(image->node()->position(), end), 1.0f) << "an image stopped short";
        }

        // The screen is free once the last image has landed, but the label may still be counting,
        // so the collecting goes on until the final balance shows.
        runUntil([&] {
            shown.insert(label->text());
            return label->text() == c.after;
        });
        EXPECT_EQ(label->text(), c.after);
        // More than three texts means at least two amounts between the old and the new balance, so
        // the label cannot have jumped.
        EXPECT_GT(shown.size(), 3u);
        EXPECT_FALSE(view->isAniming);
        closeAndWait(view);
    }
}

TEST_F(UiResultKeyTest, ASkinCellOwnsTheSkinAndTheScreenGoesOnWhenTheSkinResultCannotOpen) {
    removeSkinResultTemplate();
    loadContent({skin(9), gold(1, 100)});
    data->setCurrGold(0);
    UiResultKey* view = open(3);
    ASSERT_NE(view, nullptr);
    const int32_t won = view->randomHammerSkin->skinid();
    // Capturing starts only now, so the expected message must come from opening the skin cell.
    engine::LogCapture log;
    // That this wait ends is part of the test: the screen must not stay busy over a result screen
    // that never opens.
    openAndWait(view, cellOf(view, REWARD_TYPE_SKIN));
    EXPECT_TRUE(data->ownHammerSkin(won));
    EXPECT_TRUE(runUntil([&] { return log.contains("invalid resource. type:Template path:Resources/ui/UiResultSkin"); }));

    openAndWait(view, cellOf(view, REWARD_TYPE_GOLD));
    EXPECT_EQ(data->currGold(), 100);
    // Two cells cost two of the three keys. The closing control shows although a key is left,
    // because there is no cell to spend it on.
    EXPECT_EQ(data->currKey(), 1);
    EXPECT_EQ(controls(view), "c");
    tap(view->connConfirm.get());
    EXPECT_TRUE(proxy->isClosing);
}

TEST_F(UiResultKeyTest, TwoSkinCellsShowTheSameSkinTwiceAndOwnItOnce) {
    writeSkinResultStandIn();
    std::vector<std::pair<BaseUi*, int32_t>> shown;
    UiResultKey::cbSetSkin = [&](BaseUi& view, const ProtoHammerSkin& s) { shown.emplace_back(&view, s.skinid()); };
    loadContent({skin(9), skin(8), gold(1, 100)});
    UiResultKey* view = open(3);
    ASSERT_NE(view, nullptr);
    const int32_t won = view->randomHammerSkin->skinid();
    const std::vector<int32_t> ownedBefore = data->ownHammerSkinIds();

    for (int n = 1; n <= 2; ++n) {
        openAndWait(view, cellOf(view, REWARD_TYPE_SKIN));
        // The result screen may open after the key screen is free again, so the callback's count
        // is awaited before its data is read.
        ASSERT_TRUE(runUntil([&] { return shown.size() == static_cast<size_t>(n); }));
        EXPECT_EQ(shown.back().second, won);
        auto results = ui->openProxies<UiResultSkinProxy>();
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(shown.back().first, results.back()->baseUi.get()) << "the skin went to another view";
    }
    // Exactly one id is added to the former list, so a second entry for the same skin would make
    // the comparison fail.
    std::vector<int32_t> ownedAfter = ownedBefore;
    ownedAfter.push_back(won);
    EXPECT_EQ(data->ownHammerSkinIds(), ownedAfter);
}

// --- closing ------------------------------------------------------------------------------

TEST_F(UiResultKeyTest, EachWayOutAnnouncesItselfAndRunsTheCloseStartCallbacks) {
    struct Case {
        const char* name;
        // With two cells, three keys open both and leave one key over, which ends in "c". One key
        // opens a single cell and leaves the other closed, which ends in "r".
        int32_t keys;
        const char* shownControls; // once the cells the keys open are open
        const char* control;       // path below the view's node
        const char* placement;
    };
    const Case cases[] = {
        {"the last cell opened", 3, "c", "panel/connConfirm", "Click_ResultKeyEnd"},
        {"the offer declined", 1, "r", "panel/connReward/btnNo", "Click_ResultKeyNo"},
    };
    loadContent({gold(1, 100), diamond(2, 5)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiResultKey* view = open(c.keys);
        ASSERT_NE(view, nullptr);
        int closeStarts = 0;
        // It starts as true so that a callback that never ran cannot pass for a screen already
        // taken off the list.
        bool listedAtCloseStart = true;
        proxy->cbUiCloseStart.add([&](BaseUiProxy&) {
            ++closeStarts;
            // Whoever opens the next screen from this callback must already find the key screen
            // gone from the open ones, although its proxy still exists.
            listedAtCloseStart = ui->isOpen<UiResultKeyProxy>();
        });
        while (data->currKey() > 0 && !view->keyRewardCells.empty()) openAndWait(view, view->keyRewardCells.front().get());
        EXPECT_EQ(controls(view), c.shownControls);

        engine::Handle<BaseUiProxy> h(proxy);
        tap(view->node()->find(c.control));
        EXPECT_EQ(placements(c.placement), 1);
        EXPECT_EQ(closeStarts, 1) << "the gold result screen would not follow";
        EXPECT_FALSE(listedAtCloseStart);
        ASSERT_TRUE(runUntil([h] { return !h; }));
        // Opening and closing must give back every mask they took, so the counter has to be at
        // zero once the screen is gone.
        EXPECT_EQ(ui->maskCounnter(), 0);
    }
}

// --- in the game --------------------------------------------------------------------------

TEST_F(UiResultKeyTest, AfterAWonKeyLevelTheGameOpensItAndItsClosingBringsTheGoldResult) {
    // The game opens the result screens by itself here, so all screen types are registered and not
    // just the two components of the fixture.
    registerScreenTypes();
    writeModelRecord("m", testing_support::solidBlock(2, 2, 2), {2, 2, 2});
    // A second level is needed so that the level index has somewhere to go when the gold result
    // closes.
    LevelMap map = content({LevelSpec{.type = TYPE_KEY}, LevelSpec{}});
    for (int i = 1; i <= 4; ++i) *map.add_keyrewards() = gold(i, 100 * i);
    start(map);
    data = MrData::GetInstance();
    auto* game = viewOf<UiGame>(openShown<UiGameProxy>(UiLayer::NormalAlert));
    ASSERT_NE(game, nullptr);
    // The level is finished only after the model is shown and its opening look is over, so the
    // boxes broken below are those of a level ready for play.
    ASSERT_TRUE(runUntil([&] { return !game->isFirstGame && level->isModelShown() && !level->isLookAniming; }));

    for (BuildingBox* b : level->cachedBoxMap.values()) b->breakBox();
    // The keys are set before the finish is announced, because the key screen opens within that
    // dispatch, as the check straight after it shows.
    data->setCurrKey(3);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_FINISH);
    ASSERT_EQ(ui->openProxies<UiResultKeyProxy>().size(), 1u);
    proxy = ui->openProxies<UiResultKeyProxy>().front();
    engine::Handle<BaseUiProxy> keys(proxy);
    // The handle is tested first because the proxy could be destroyed while frames run. Taps wait
    // for the Resume state, when the screen has finished opening.
    ASSERT_TRUE(runUntil([keys] { return keys && keys->uiState() == UiState::Resume; }));
    auto* view = viewOf<UiResultKey>(proxy);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->keyRewardCells.size(), 4u);

    // The player's taps, through whatever else the game shows.
    while (data->currKey() > 0) openAndWait(view, view->keyRewardCells.front().get());
    // Three keys open three of the four cells, so one stays closed and the way out is to decline
    // the offer.
    ASSERT_EQ(controls(view), "r");
    EXPECT_TRUE(ui->openProxies<UiResultSuccProxy>().empty());
    tap(view->connReward->find("btnNo"));
    // The gold result opens when the key screen starts to close, within the tap itself, and it
    // must still be the only one after the key screen has been destroyed.
    EXPECT_EQ(ui->openProxies<UiResultSuccProxy>().size(), 1u) << "the gold result does not follow";
    // The level index must not move yet: it goes from 0 to 1 only when the gold result closes, as
    // the last check confirms.
    EXPECT_EQ(data->currLevelIndex(), 0);
    ASSERT_TRUE(runUntil([keys] { return !keys; }));
    ASSERT_EQ(ui->openProxies<UiResultSuccProxy>().size(), 1u);
    engine::Handle<BaseUiProxy> goldResult(ui->openProxies<UiResultSuccProxy>().front());
    ASSERT_TRUE(runUntil([goldResult] { return goldResult && goldResult->uiState() == UiState::Resume; }));
    goldResult->close();
    EXPECT_EQ(data->currLevelIndex(), 1) << "the next level is not current";
}

} // namespace
