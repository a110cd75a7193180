// The hammer skin screen on game data the test writes, tapped and dragged as a player does: the
// cells of both pages (locked, unlocked, selected, with their icons), the diamond draw with its
// running highlight and the skin result screen that follows, the price rising by the table, the
// refusals (too few diamonds, nothing left to draw, a busy screen), the advertisement's diamonds
// and their flight, the pages (arrows, indicator, drags), and choosing a skin.
#include <algorithm>
#include <any>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/text/Catalogue.h"
#include "screens/ScreenTypes.h"
#include "ui/GameTexts.h"
#include "PlayFixture.h"
#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "core/VaskSdkUtil.h"
#include "data/MrData.h"
#include "engine/app/Input.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/time/Random.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Button.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteSheet.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TypeBuilder.h"
#include "screens/RandomSlotCell.h"
#include "screens/UiLackDiamond.h"
#include "screens/UiResultSkin.h"
#include "screens/UiSkin.h"
#include "ui/ImageText.h"
#include "ui/UiGameExtension.h"
#include "ui/UiPriceLook.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/proxies/UiLackDiamondProxy.h"
#include "ui/proxies/UiResultSkinProxy.h"
#include "ui/proxies/UiSkinProxy.h"

namespace {

// Runs the skin screen on tables written by the tests and compares three things: the game data,
// the cells and counters of the view, and the screens opened on top. The order matters:
// loadContent() fills data, then the test sets owned skins, diamonds and keys, and only then
// open() builds the view from them. Handlers change the data at once, while highlights, counters,
// page moves and flights need frames, so tests check the data directly and wait for the rest.
// Random draws are made predictable by seeding just before them. Sounds are read from the shared
// MrAudio pool, advertisement requests from the host.
constexpr int LOCK = static_cast<int>(SkinCellStatus::Lock);
constexpr int UNLOCK = static_cast<int>(SkinCellStatus::Unlock);
constexpr int SELECTED = static_cast<int>(SkinCellStatus::Selected);

// The shipped icons, so that every cell shows a real picture.
const char* const DIAMOND_ICONS[] = {"classic", "iron", "bronze", "crystal", "lava", "golden"};
const char* const KEY_ICONS[] = {"mallet", "maul", "candy", "frost"};
// Key skins are numbered from here; diamond skins from 0.
constexpr int32_t FIRST_KEY_SKIN = 100;

// A test names only the fields it changes, as in loadContent({.costs = {80, 100}}). Designated
// initialisers must follow the order of declaration here.
struct Content {
    int diamondSkins = 6;
    int keySkins = 4;
    // The row is chosen by the number of diamond skins owned, counted from 0. Skin 0 is owned from
    // the start, so the first draw costs the second row, 100, and 80 is not charged.
    std::vector<int32_t> costs = {80, 100, 150};
    int32_t reward = 15;
    // The level's lack-of-diamond reward.
    int64_t lack = 40;
};

// Holds the loaded data, the screen opened last and a count of dispatched events, with helpers to
// open, draw, listen and wait.
class UiSkinTest : public testing_support::PlayFixture {
protected:
    UiSkinTest() {
        // The component types are registered by name before a screen is opened, so that its
        // template can create them.
        engine::ComponentRegistry::global().add<UiSkin>("UiSkin");
        engine::ComponentRegistry::global().add<UiResultSkin>("UiResultSkin");
        engine::ComponentRegistry::global().add<RandomSlotCell>("RandomSlotCell");
        engine::ComponentRegistry::global().add<UiLackDiamond>("UiLackDiamond");
        // Counts every dispatch by event key, which lets tests check that an event was sent once,
        // or not at all, without a listener of their own.
        MrEvent::setDispatchObserver([this](const std::string& key) { ++dispatched[key]; });
    }
    // The observer captures this fixture, so it is removed before the fixture goes; a later
    // dispatch would otherwise write into a destroyed map.
    ~UiSkinTest() override { MrEvent::setDispatchObserver({}); }

    // One level and the skin tables; skin 0 (a diamond skin) is owned and in use from the start.
    void loadContent(const Content& c = {}) {
        LevelMap map;
        testing_support::addLevel(map, 1);
        // Index 0 is the level just added to the empty map.
        map.mutable_levels(0)->set_lackrewarddiamond(c.lack);
        map.add_hammerpowers()->set_value(100);
        map.add_hammersizes()->set_value(1);
        map.add_hammergolds()->set_value(10);
        auto addSkin = [&](int32_t id, int32_t type, const std::string& icon) {
            ProtoHammerSkin* s = map.add_hammerskins();
            s->set_skinid(id);
            s->set_skintype(type);
            s->set_skinmodel(icon);
            s->set_skinicon(icon);
        };
        // Interleaved, as a table may be: each page keeps table order.
        for (int i = 0; i < std::max(c.diamondSkins, c.keySkins); ++i) {
            // The icons repeat when there are more skins than names: of eight diamond skins,
            // numbers 6 and 7 show classic and iron again.
            if (i < c.diamondSkins) addSkin(i, SKIN_TYPE_DIAMOND, DIAMOND_ICONS[i % 6]);
            if (i < c.keySkins) addSkin(FIRST_KEY_SKIN + i, SKIN_TYPE_KEY, KEY_ICONS[i % 4]);
        }
        // One row per price, in order. An empty list leaves the table without a price, which the
        // nothing-to-draw test relies on.
        for (int32_t cost : c.costs) map.add_hammerskincosts()->set_diamondcost(cost);
        map.set_hammerskinreward(c.reward);
        data = load(map);
        ASSERT_TRUE(data->isDataLoaded) << data->loadError();
    }

    // Opens the screen and runs frames until every icon has arrived and the first page move ended.
    UiSkin* open() {
        proxy = openShown<UiSkinProxy>();
        UiSkin* view = viewOf<UiSkin>(proxy);
        EXPECT_NE(view, nullptr) << "the template's root is not the skin screen";
        // Returns before the wait below, whose condition reads the view.
        if (!view) return nullptr;
        // Each icon must have its sprite before a test compares pictures, and the screen must be
        // idle, because a busy one refuses draws and advertisements. A timeout fails the test but
        // still returns the view.
        EXPECT_TRUE(runUntil([&] {
            for (RandomSlotCell* c : cells(view->connSkinDiamond.get()))
                if (!c->imgGood->sprite()) return false;
            for (RandomSlotCell* c : cells(view->connSkinKey.get()))
                if (!c->imgGood->sprite()) return false;
            return !view->isAniming();
        }));
        return view;
    }

    void closeAndWait(BaseUiProxy* p) {
        // Taken before close(), as the raw pointer cannot tell when the proxy is gone.
        engine::Handle<BaseUiProxy> h(p);
        p->close();
        runUntil([h] { return !h; });
    }

    // The cells a page shows, in order.
    static std::vector<RandomSlotCell*> cells(engine::Node* container) {
        // Inactive children are passed over, so the result holds one cell per skin in the order of
        // the container, even where the container has cells to spare.
        std::vector<RandomSlotCell*> shown;
        for (engine::Node* child : container->children())
            if (child->activeSelf())
                if (auto* cell = child->getComponent<RandomSlotCell>()) shown.push_back(cell);
        return shown;
    }
    // The frame shown by each visible cell, to be compared with LOCK, UNLOCK and SELECTED.
    static std::vector<int> statuses(engine::Node* container) {
        std::vector<int> out;
        for (RandomSlotCell* c : cells(container)) out.push_back(c->currFrame());
        return out;
    }
    static std::vector<int32_t> ids(const std::vector<const ProtoHammerSkin*>& skins) {
        std::vector<int32_t> out;
        for (const ProtoHammerSkin* s : skins) out.push_back(s->skinid());
        return out;
    }
    // The indices of the cells whose highlight is on.
    static std::vector<int> lit(const std::vector<RandomSlotCell*>& shown) {
        // Indices refer to the list passed in, not to the page. Given the locked cells only, index
        // 0 is the first locked skin.
        std::vector<int> out;
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i]->isRandomActive()) out.push_back(static_cast<int>(i));
        return out;
    }

    static std::string spritePath(const engine::Image* image) {
        // A missing image, sprite or sheet gives an empty path, so a comparison fails with a
        // readable message and nothing null is followed.
        const auto& s = image ? image->sprite() : nullptr;
        return s && s->sheet ? s->sheet->path() : std::string();
    }

    // Sounds of that clip started in the frame just run: a source starts its play time from the
    // frame after play(), so a sound started in this frame is playing at time 0.
    static int startedNow(const std::string& name) {
        // Must be asked after every single frame: a sound started one frame earlier has already
        // moved past time 0 and is no longer counted. Each source adds 1 or 0.
        int n = 0;
        for (auto& s : MrAudio::GetInstance()->soundPool)
            n += s && s->clip() && s->clip()->name() == "audio/" + name && s->isPlaying() && s->time() == 0.0f;
        return n;
    }
    // Whether a sound of that clip plays now; hush() first to tell a new one from the others.
    static bool playing(const std::string& name) {
        for (auto& s : MrAudio::GetInstance()->soundPool)
            if (s && s->clip() && s->clip()->name() == "audio/" + name && s->isPlaying()) return true;
        return false;
    }
    // Stops what is playing, so that a sound heard afterwards must have been started since.
    static void hush() { MrAudio::GetInstance()->stopSound(); }
    // Allows up to 30 frames, because a sound may start later than the tap that asked for it.
    bool heard(const std::string& name) {
        return runUntil([&] { return playing(name); }, 30);
    }

    // A seed under which the next draw of range(0, n) gives target.
    static uint32_t seedFor(int n, int target) {
        // Tries seeds 1, 2, 3 and so on. The target must lie in 0 to n - 1, otherwise the search
        // has no end. The trial itself uses up a number, so the caller has to seed again with the
        // result.
        for (uint32_t s = 1;; ++s) {
            engine::Random::seed(s);
            if (engine::Random::range(0, n) == target) return s;
        }
    }

    // Draws with the given target among the locked diamond skins and runs frames to the draw's end.
    void drawAndWait(UiSkin* view, int target) {
        // The size is read before the draw, since winning a skin shortens the list. Nothing may
        // take a random number between this line and the draw, or another cell would win.
        engine::Random::seed(seedFor(static_cast<int>(view->diamondSkinList.size()), target));
        view->event_useDiamond();
        // The draw makes the screen busy within the call. Without this check a refused draw would
        // pass the wait below at once.
        ASSERT_TRUE(view->isAniming()) << "the draw did not start";
        ASSERT_TRUE(runUntil([view] { return !view->isAniming(); }, 60 * 10));
    }

    // The skin result screen opened last, once it is shown.
    UiResultSkin* shownResult() {
        auto results = ui->openProxies<UiResultSkinProxy>();
        if (results.empty()) return nullptr;
        // The last entry is the newest screen. The handle guards the wait in case that screen
        // closes before it is fully shown; null then tells the caller.
        engine::Handle<BaseUiProxy> h(results.back());
        if (!runUntil([h] { return h && h->uiState() == UiState::Resume; })) return nullptr;
        return viewOf<UiResultSkin>(h.get());
    }

    // How often the host was asked for that placement. The count covers the whole test, so a
    // repeated request shows as 2.
    int placements(const std::string& name) const {
        return static_cast<int>(
            std::count_if(host->shown.begin(), host->shown.end(), [&](const auto& s) { return s.placement == name; }));
    }

    engine::Node* drawButton(UiSkin* view) const { return view->btnUseDiamond->node(); }
    engine::Node* adButton(UiSkin* view) const { return view->node()->find("panel/connCtr/ctrDiamond/btnReward"); }
    engine::RectTransform* content(UiSkin* view) const { return view->scrollContent->content.get(); }

    // Filled by loadContent(); tests change it before open() to set the starting state.
    MrData* data = nullptr;
    // The screen opened last. Tests that open it several times close it with closeAndWait() first.
    UiSkinProxy* proxy = nullptr;
    // Reading an event that was not sent inserts and returns 0, so checks for zero need no lookup
    // first.
    std::map<std::string, int> dispatched;
};

// --- the cells ----------------------------------------------------------------------------

struct OpeningCase {
    const char* name;
    int diamondSkins;
    int keySkins;
    std::vector<int32_t> owned; // besides skin 0
    // Must be skin 0 or one of the owned ones, as the selected cell is expected to show it.
    int32_t current;
    // One status per skin of the page, in table order; locked skins are LOCK, the one in use is
    // SELECTED.
    std::vector<int> diamondStatus;
    std::vector<int> keyStatus;
    // Rows of the diamond page, as cells per row.
    std::vector<int> diamondRows;
};

// GoogleTest finds this by argument lookup and prints the case name in failures in place of the
// raw bytes.
void PrintTo(const OpeningCase& c, std::ostream* os) { *os << c.name; }

class UiSkinOpeningTest : public UiSkinTest, public ::testing::WithParamInterface<OpeningCase> {};

// Works out from the tables what each cell, list and counter should show, then compares the opened
// screen with it.
TEST_P(UiSkinOpeningTest, EachSkinShowsLockedUnlockedOrSelectedWithItsIconInAGrid) {
    const OpeningCase& c = GetParam();
    loadContent({.diamondSkins = c.diamondSkins, .keySkins = c.keySkins});
    // Ownership and selection are set before opening, so the test sees the first build of the
    // cells and not a later refresh.
    for (int32_t id : c.owned) data->addOwnHammerSkin(id);
    data->setCurrHammerSkinId(c.current);
    data->setCurrDiamond(321);
    data->setCurrKey(2);
    // Started before the screen opens, to catch a line logged while its template and icons are
    // loaded.
    engine::LogCapture log;
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    EXPECT_EQ(statuses(view->connSkinDiamond.get()), c.diamondStatus);
    EXPECT_EQ(statuses(view->connSkinKey.get()), c.keyStatus);
    struct Page {
        engine::Node* container;
        const std::vector<const ProtoHammerSkin*>& locked;
        const std::vector<engine::Handle<RandomSlotCell>>& lockedCells;
        int32_t type;
    };
    // Both pages go through the same checks. The references point at lists of the view, which
    // stays open throughout.
    for (const Page& page :
         {Page{view->connSkinDiamond.get(), view->diamondSkinList, view->diamondSkinCells, SKIN_TYPE_DIAMOND},
          Page{view->connSkinKey.get(), view->keySkinList, view->keySkinCells, SKIN_TYPE_KEY}}) {
        const auto shown = cells(page.container);
        std::vector<const ProtoHammerSkin*> expectedLocked;
        std::vector<RandomSlotCell*> expectedCells;
        size_t i = 0;
        for (const ProtoHammerSkin& skin : data->hammerSkinList()) {
            // The table mixes both kinds, so the index into the page advances only for skins of
            // its own kind.
            if (skin.skintype() != page.type) continue;
            // Fatal, because the next line indexes the cells; a page with too few of them stops
            // here.
            ASSERT_LT(i, shown.size());
            RandomSlotCell* cell = shown[i++];
            // Compares addresses: the cell must refer to the very table entry, not to an equal
            // copy.
            EXPECT_EQ(view->skinOf(cell), &skin);
            EXPECT_EQ(spritePath(cell->imgGood.get()), iconPath(skin));
            EXPECT_EQ(cell->imgGood->rectTransform()->sizeDelta(), cell->imgGood->sprite()->size)
                << "the icon's native size";
            // A locked cell has its sprite loaded but keeps the icon hidden.
            EXPECT_EQ(cell->imgGood->node()->activeSelf(), cell->currFrame() != LOCK) << skin.skinicon();
            EXPECT_FALSE(cell->isRandomActive());
            // The expected locked lists are built here from the ownership data. The view's skin
            // list and cell list must match them entry by entry, since a draw uses one index for
            // both.
            if (!data->ownHammerSkin(skin.skinid())) {
                expectedLocked.push_back(&skin);
                expectedCells.push_back(cell);
            }
        }
        // Catches extra cells, which the loop over the skins would not notice.
        EXPECT_EQ(i, shown.size());
        EXPECT_EQ(page.locked, expectedLocked) << "the locked skins, in table order";
        std::vector<RandomSlotCell*> lockedCells;
        for (const auto& h : page.lockedCells) lockedCells.push_back(h.get());
        EXPECT_EQ(lockedCells, expectedCells);
    }
    ASSERT_NE(view->currSelectedCell.get(), nullptr);
    EXPECT_EQ(view->skinOf(view->currSelectedCell.get())->skinid(), c.current);

    // Rows from the top, each centred on the page.
    const auto shown = cells(view->connSkinDiamond.get());
    std::vector<int> rows;
    std::vector<float> rowY;
    size_t at = 0;
    // Walks the cells row by row. With rows of 3 and 2, cells 0 to 2 form the first row and 3 and
    // 4 the second.
    for (int inRow : c.diamondRows) {
        float sum = 0;
        for (int k = 0; k < inRow; ++k, ++at) {
            const glm::vec2 p = shown[at]->node()->getComponent<engine::RectTransform>()->anchoredPosition();
            // In a row centred on the page the positions left and right cancel out: two cells
            // stand at -x and +x and add up to 0, within a small tolerance.
            sum += p.x;
            if (k > 0) {
                // The first cell of a row sets its height and the others must share it.
                EXPECT_FLOAT_EQ(p.y, rowY.back());
            } else {
                rowY.push_back(p.y);
            }
        }
        EXPECT_NEAR(sum, 0.0f, 1e-3) << "a row is not centred";
    }
    // Heights grow upwards, so each lower row has a smaller y.
    for (size_t r = 1; r < rowY.size(); ++r) EXPECT_LT(rowY[r], rowY[r - 1]);

    // The counters and the key row.
    EXPECT_EQ(view->txtDiamondNow->text(), "321");
    EXPECT_EQ(view->txtDiamondReward->text(), "15");
    // In the first case skins 0 and 2 are owned, which makes a count of 2 and a price of 150. The
    // key skin owned as well does not count.
    const int32_t ownedDiamond = data->getOwnHammerSkinCount(SKIN_TYPE_DIAMOND);
    EXPECT_EQ(view->txtDiamondCost->text(), std::to_string(data->getHammerSkinCost(ownedDiamond)->diamondcost()));
    std::vector<bool> keys;
    // Inactive toggles are fetched too and then filtered, so only the visible key marks are
    // compared. Two keys held give true, true, false.
    for (engine::Toggle* t : view->connKey->getComponentsInChildren<engine::Toggle>(true))
        if (t->node()->activeSelf()) keys.push_back(t->interactable());
    EXPECT_EQ(keys, (std::vector<bool>{true, true, false}));
}

// The first case has a drawn skin selected. The second moves the selection to the key page, so no
// diamond cell is selected. The third needs eight cells and ends on a row of two.
INSTANTIATE_TEST_SUITE_P(Tables, UiSkinOpeningTest,
                         ::testing::Values(OpeningCase{"SixAndFourSkinsWithTheCurrentOneADrawnSkin",
                                                       6,
                                                       4,
                                                       {2, FIRST_KEY_SKIN + 1},
                                                       2,
                                                       {UNLOCK, LOCK, SELECTED, LOCK, LOCK, LOCK},
                                                       {LOCK, UNLOCK, LOCK, LOCK},
                                                       {3, 3}},
                                           OpeningCase{"TheCurrentSkinOnTheKeyPage",
                                                       5,
                                                       2,
                                                       {FIRST_KEY_SKIN},
                                                       FIRST_KEY_SKIN,
                                                       {UNLOCK, LOCK, LOCK, LOCK, LOCK},
                                                       {SELECTED, LOCK},
                                                       {3, 2}},
                                           OpeningCase{"MoreSkinsThanTheTemplateHasCellsAreCloned",
                                                       8,
                                                       1,
                                                       {},
                                                       0,
                                                       {SELECTED, LOCK, LOCK, LOCK, LOCK, LOCK, LOCK, LOCK},
                                                       {LOCK},
                                                       {3, 3, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the diamond draw ---------------------------------------------------------------------

TEST_F(UiSkinTest, TheDrawRunsTheHighlightThreeTimesOverTheLockedCellsAndStopsOnTheTarget) {
    // Skins 0..4 of the diamond kind: 1, 2, 3 and 4 locked; the price of the second one is 100.
    loadContent({.diamondSkins = 5, .keySkins = 1, .costs = {80, 100, 150, 220}});
    // Leaves 400 after a price of 100, different from the start, so the running counter can be
    // told from the charged amount.
    data->setCurrDiamond(500);
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    // Fixes the meaning of the indices below: locked index 2 is skin 3.
    ASSERT_EQ(ids(view->diamondSkinList), (std::vector<int32_t>{1, 2, 3, 4}));
    std::vector<RandomSlotCell*> locked;
    // Copied now because the view drops the won cell from its own list later.
    for (const auto& h : view->diamondSkinCells) locked.push_back(h.get());
    RandomSlotCell* before = view->currSelectedCell.get();

    // Four locked skins and target 2, so the third locked cell wins.
    engine::Random::seed(seedFor(4, 2));
    view->event_useDiamond();
    // Charged and owned at once; the price shows the next row, the counter runs down.
    EXPECT_EQ(data->currDiamond(), 400);
    EXPECT_TRUE(data->ownHammerSkin(3));
    EXPECT_EQ(view->txtDiamondCost->text(), "150");
    EXPECT_TRUE(view->isAniming());
    EXPECT_FALSE(view->scrollContent->enabled()) << "the page view takes drags during the draw";
    EXPECT_TRUE(view->grainDiamond->isPlaying());
    // The data is already at 400; the label follows over the next frames.
    EXPECT_EQ(view->txtDiamondNow->text(), "500");

    // Frame by frame: which cell is lit, and the warning sound of every step.
    std::vector<int> run;
    std::set<std::string> counted;
    int warns = 0;
    // The limit of 600 frames ends the loop should the draw hang, and the check after it then
    // fails.
    for (int i = 0; i < 60 * 10 && view->isAniming(); ++i) {
        frames(1);
        warns += startedNow(UiSkin::SOUND_WARN);
        // A set of the different texts seen; a counter that jumps would leave only two, 500 and
        // 400.
        counted.insert(view->txtDiamondNow->text());
        const std::vector<int> now = lit(locked);
        ASSERT_LE(now.size(), 1u) << "two cells lit at once";
        // A cell stays lit for several frames, so it is noted only when the lit cell changes.
        // Frames with nothing lit add no entry.
        if (!now.empty() && (run.empty() || run.back() != now.front())) run.push_back(now.front());
    }
    ASSERT_FALSE(view->isAniming());
    // Steps 0 to 14 = 2 + 3 × 4: three runs over the four cells, ending on the third.
    EXPECT_EQ(run, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2}));
    // One sound for each of the steps 0 to 14.
    EXPECT_EQ(warns, 15);
    EXPECT_TRUE(lit(locked).empty()) << "the highlight stays on after the run";
    EXPECT_GT(counted.size(), 3u) << "the counter jumped";
    // cachedDiamond is the amount the counter shows. It may still be running when the highlight
    // has stopped, so it gets its own wait.
    runUntil([view] { return view->cachedDiamond == 400; });
    EXPECT_EQ(view->txtDiamondNow->text(), "400");

    // The won cell opens; the lists hold only what is still locked; the selection stays.
    EXPECT_EQ(locked[2]->currFrame(), UNLOCK);
    EXPECT_TRUE(locked[2]->imgGood->node()->activeSelf());
    EXPECT_EQ(ids(view->diamondSkinList), (std::vector<int32_t>{1, 2, 4}));
    ASSERT_EQ(view->diamondSkinCells.size(), 3u);
    // Index 2 used to be the won cell. With that removed, the fourth cell moves down to its place,
    // in step with the skin list above.
    EXPECT_EQ(view->diamondSkinCells[2].get(), locked[3]);
    // Winning a skin does not put it to use; that is decided on the result screen.
    EXPECT_EQ(view->currSelectedCell.get(), before);
    EXPECT_EQ(data->currHammerSkinId(), 0);

    // The result screen presents the won skin.
    UiResultSkin* result = shownResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->cachedSkin.skinid(), 3);
    ASSERT_TRUE(runUntil([result] { return result->imgSkin->sprite() != nullptr; }));
    // Skin 3 carries the fourth diamond icon, crystal.
    EXPECT_EQ(spritePath(result->imgSkin.get()), "img/hammerSkin/crystal");
}

struct PriceCase {
    const char* name;
    std::vector<int32_t> costs;
    std::vector<int32_t> ownedBefore; // diamond skins besides skin 0
    // The price shown before the draw and taken by it.
    int64_t charged;
    // The price after the draw, when one more diamond skin is owned.
    const char* shownAfter;
};

void PrintTo(const PriceCase& c, std::ostream* os) { *os << c.name; }

class UiSkinPriceTest : public UiSkinTest, public ::testing::WithParamInterface<PriceCase> {};

// The draw is run to its end so that both the charge and the price shown afterwards are covered.
TEST_P(UiSkinPriceTest, ADrawChargesTheRowOfTheDiamondSkinsOwnedAndShowsTheNext) {
    const PriceCase& c = GetParam();
    loadContent({.diamondSkins = 6, .keySkins = 2, .costs = c.costs});
    for (int32_t id : c.ownedBefore) data->addOwnHammerSkin(id);
    // Key skins do not count towards the price.
    data->addOwnHammerSkin(FIRST_KEY_SKIN);
    // More than every price in the cases, so no draw is refused for lack of diamonds.
    data->setCurrDiamond(1000);
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->txtDiamondCost->text(), std::to_string(c.charged));
    drawAndWait(view, 0);
    EXPECT_EQ(data->currDiamond(), 1000 - c.charged);
    EXPECT_EQ(view->txtDiamondCost->text(), c.shownAfter);
}

// Owning only skin 0 selects the second row, 100, and then the third, 150. With skin 1 as well the
// third row is charged, and stays because none follows. Three owned skins against two rows already
// start on the last, 100.
INSTANTIATE_TEST_SUITE_P(Tables, UiSkinPriceTest,
                         ::testing::Values(PriceCase{"TheNextRow", {80, 100, 150}, {}, 100, "150"},
                                           PriceCase{"TheLastRowOnceReached", {80, 100, 150}, {1}, 150, "150"},
                                           PriceCase{"BeyondTheTableTheLastRowStays", {80, 100}, {1, 2}, 100, "100"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiSkinTest, ADrawShortOfDiamondsOpensTheLackOfDiamondOfferAndAnAffordableOneDoesNot) {
    struct Case {
        int64_t diamonds; // the price is 100
        bool short_;
    };
    // Skin 0 is owned, so the price is the second row's. The affordable case comes last: its
    // draw owns a skin and moves the price on.
    loadContent({.costs = {80, 100}});
    // 99 and 100 mark the boundary: a price equal to the amount held can be paid. Each round opens
    // a new screen.
    for (const Case c : {Case{99, true}, Case{0, true}, Case{100, false}}) {
        SCOPED_TRACE(c.diamonds);
        data->setCurrDiamond(c.diamonds);
        UiSkin* view = open();
        ASSERT_NE(view, nullptr);
        // A copy taken before the tap, so that the later comparison shows a skin granted by
        // mistake.
        const auto owned = data->ownHammerSkinIds();
        hush();
        tap(drawButton(view));
        EXPECT_TRUE(heard(UiSkin::SOUND_CLICK));
        EXPECT_EQ(ui->openProxies<UiLackDiamondProxy>().size(), c.short_ ? 1u : 0u);
        if (c.short_) {
            // A second press behind the offer opens no second one.
            view->event_useDiamond();
            EXPECT_EQ(ui->openProxies<UiLackDiamondProxy>().size(), 1u);
            frames(30);
            // After 30 frames the warning sound would have been heard if the highlight had started
            // behind the offer.
            EXPECT_FALSE(playing(UiSkin::SOUND_WARN));
            EXPECT_EQ(data->currDiamond(), c.diamonds) << "nothing charged";
            EXPECT_EQ(data->ownHammerSkinIds(), owned);
            EXPECT_FALSE(view->isAniming());
            EXPECT_FALSE(view->grainDiamond->isPlaying());
            // Six skins less the one owned from the start; a refused draw takes nothing off the
            // list.
            EXPECT_EQ(view->diamondSkinList.size(), 5u);
        } else {
            EXPECT_EQ(data->currDiamond(), 0) << "the draw is paid";
            EXPECT_TRUE(view->isAniming());
        }
        // The offer goes before the screen beneath it. In the affordable round the list is empty
        // and nothing is closed here.
        for (BaseUiProxy* lack : ui->openProxies<UiLackDiamondProxy>()) closeAndWait(lack);
        // In the last round this closes the screen while its draw is still running.
        closeAndWait(proxy);
    }
}

// Whether the draw's price shows as one the player can pay (plain glyphs, undimmed button) or not
// (red glyphs, dimmed button); anything in between is a mixed look.
std::string drawPriceLook(const UiSkin* view) {
    // Each flag survives only if every glyph has exactly that colour, so a price recoloured in
    // part ends as mixed.
    bool plain = true, red = true;
    for (engine::Image* glyph : view->txtDiamondCost->node()->getComponentsInChildren<engine::Image>()) {
        plain = plain && glyph->color() == glm::vec4(1.0f);
        red = red && glyph->color() == UiPriceLook::SHORT_COLOR;
    }
    // A button without a CanvasGroup counts as undimmed.
    const auto* group = view->btnUseDiamond->node()->getComponent<engine::CanvasGroup>();
    const float alpha = group ? group->alpha : 1.0f;
    // Colour and dimming must agree: plain glyphs on a dimmed button do not pass as plain.
    if (plain && alpha == 1.0f) return "plain";
    if (red && alpha == UiPriceLook::SHORT_ALPHA) return "short";
    return "mixed";
}

TEST_F(UiSkinTest, TheLackOfDiamondOffersDiamondsFlyIntoTheCounterAndMakeTheDrawAffordable) {
    loadContent({.costs = {80, 100}, .lack = 40});
    // 70 is short of the price of 100, and the offer's 40 brings it to 110, just enough for one
    // draw.
    data->setCurrDiamond(70);
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(drawPriceLook(view), "short");
    tap(drawButton(view));
    auto offers = ui->openProxies<UiLackDiamondProxy>();
    ASSERT_EQ(offers.size(), 1u);
    engine::Handle<BaseUiProxy> offer(offers.front());
    ASSERT_TRUE(runUntil([&] { return offer && offer->uiState() == UiState::Resume; }));
    engine::Node* take = offer->baseUi->node()->find("panel/btnReward");
    ASSERT_NE(take, nullptr);
    tap(take);
    // The reward is booked on the tap; only the label waits for the flying diamonds.
    EXPECT_EQ(data->currDiamond(), 110);
    EXPECT_EQ(view->txtDiamondNow->text(), "70") << "the counter waits for the diamonds";
    ASSERT_TRUE(runUntil(
        [&] {
            for (engine::Node* d : view->connDiamondAnim->children())
                if (d->activeSelf()) return true;
            return false;
        },
        60))
        << "the diamonds fly";
    // Collects each pairing of look and shown amount, frame by frame. A price that changed colour
    // too early or too late would add a third entry.
    std::set<std::string> looks;
    ASSERT_TRUE(runUntil(
        [&] {
            looks.insert(drawPriceLook(view) + (view->cachedDiamond >= 100 ? " at 100+" : " below 100"));
            return view->txtDiamondNow->text() == "110";
        },
        200));
    // The price turns plain exactly when the count reaches it.
    EXPECT_EQ(looks, (std::set<std::string>{"short below 100", "plain at 100+"}));
    // The offer closes by itself once taken. It must be gone before the next tap, which is meant
    // for the draw button under it.
    ASSERT_TRUE(runUntil([&] { return !offer; }));

    // Now the draw goes ahead.
    tap(drawButton(view));
    EXPECT_TRUE(ui->openProxies<UiLackDiamondProxy>().empty());
    // 110 less the price of 100.
    EXPECT_EQ(data->currDiamond(), 10);
    // The next price, 100 again (the last row), is short of the 10 left once the count is down.
    ASSERT_TRUE(runUntil([&] { return view->cachedDiamond == 10; }, 200));
    EXPECT_EQ(drawPriceLook(view), "short");
}

struct NothingToDrawCase {
    const char* name;
    std::vector<int32_t> costs;
    // Owns the remaining skins 1 and 2; otherwise they stay locked and only the price is missing.
    bool ownAll;
};

void PrintTo(const NothingToDrawCase& c, std::ostream* os) { *os << c.name; }

class UiSkinNothingToDrawTest : public UiSkinTest, public ::testing::WithParamInterface<NothingToDrawCase> {};

// Both causes must give the same closed state: button disabled, price hidden, the all-owned label
// shown.
TEST_P(UiSkinNothingToDrawTest, TheButtonSaysAllOwnedAndADrawChargesNothing) {
    const NothingToDrawCase& c = GetParam();
    loadContent({.diamondSkins = 3, .keySkins = 1, .costs = c.costs});
    if (c.ownAll)
        for (int32_t id : {1, 2}) data->addOwnHammerSkin(id);
    data->setCurrDiamond(1000);
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->diamondSkinList.empty(), c.ownAll);
    EXPECT_FALSE(view->btnUseDiamond->interactable());
    EXPECT_FALSE(view->objDiamondCost->activeSelf());
    EXPECT_TRUE(view->objAllOwned->activeSelf());
    const auto owned = data->ownHammerSkinIds();
    tap(drawButton(view));
    // A direct call passes by the disabled button, so the handler has to refuse the draw on its
    // own.
    view->event_useDiamond(); // also when called by name
    frames(5);
    EXPECT_EQ(data->currDiamond(), 1000);
    EXPECT_EQ(data->ownHammerSkinIds(), owned);
    EXPECT_FALSE(view->isAniming());
    EXPECT_TRUE(ui->openProxies<UiResultSkinProxy>().empty());
}

// In the second case locked skins remain and diamonds suffice, but there is no row to charge, so a
// draw must not be given away free.
INSTANTIATE_TEST_SUITE_P(Tables, UiSkinNothingToDrawTest,
                         ::testing::Values(NothingToDrawCase{"EveryDiamondSkinOwned", {80, 100}, true},
                                           NothingToDrawCase{"NoPriceList", {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiSkinTest, DrawingTheLastLockedDiamondSkinTurnsTheButtonToAllOwned) {
    loadContent({.diamondSkins = 2, .keySkins = 1});
    data->setCurrDiamond(1000);
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    // One locked skin leaves 0 as the only possible target.
    ASSERT_EQ(view->diamondSkinList.size(), 1u);
    EXPECT_TRUE(view->btnUseDiamond->interactable());
    drawAndWait(view, 0);
    EXPECT_TRUE(data->ownHammerSkin(1));
    EXPECT_TRUE(view->diamondSkinList.empty());
    // The button must change on the open screen, without reopening it.
    EXPECT_FALSE(view->btnUseDiamond->interactable());
    EXPECT_TRUE(view->objAllOwned->activeSelf());
    EXPECT_FALSE(view->objDiamondCost->activeSelf());
}

// Overlaps a draw with taps, page moves and an advertisement request, to check that each is
// ignored or allowed as it should be.
TEST_F(UiSkinTest, ABusyScreenIgnoresASecondDrawAndTheAdvertisementWhileTheArrowsStillWork) {
    loadContent();
    data->setCurrDiamond(1000);
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);

    // A draw under way.
    tap(drawButton(view));
    ASSERT_TRUE(view->isAniming());
    // 900 here: 1000 less the second row's 100. A second draw would lower it further.
    const int64_t afterFirst = data->currDiamond();
    const size_t owned = data->ownHammerSkinIds().size();
    tap(drawButton(view));
    tap(adButton(view));
    EXPECT_EQ(data->currDiamond(), afterFirst);
    EXPECT_EQ(data->ownHammerSkinIds().size(), owned);
    EXPECT_EQ(placements("Click_SkinDiamondReward"), 0);

    // A page move there and back ends within the draw, and the draw keeps the screen busy.
    tap(view->objAnchorRight.get());
    EXPECT_EQ(view->currPage(), 1);
    // Gives the page move time to end while the longer draw goes on; the busy check below depends
    // on that overlap.
    frames(30);
    view->event_left();
    frames(30);
    EXPECT_EQ(view->currPage(), 0);
    ASSERT_TRUE(view->isAniming()) << "the end of a page move ended the draw's busy time";
    tap(drawButton(view));
    EXPECT_EQ(data->currDiamond(), afterFirst);
    ASSERT_TRUE(runUntil([view] { return !view->isAniming(); }, 60 * 10));
    // Exactly one result screen, so the ignored taps did not queue another draw.
    EXPECT_EQ(ui->openProxies<UiResultSkinProxy>().size(), 1u);
    // The result screen lies over the skin screen and has to go before the next button can be
    // tapped.
    closeAndWait(ui->openProxies<UiResultSkinProxy>().front());

    // An advertisement asked for: a draw and a second request wait for its answer.
    tap(adButton(view));
    ASSERT_EQ(placements("Click_SkinDiamondReward"), 1);
    EXPECT_TRUE(view->isAniming());
    tap(drawButton(view));
    tap(adButton(view));
    EXPECT_EQ(data->currDiamond(), afterFirst);
    EXPECT_EQ(placements("Click_SkinDiamondReward"), 1);
    // The answer names the placement and a code: here 1 gives nothing, while 0 in the tests below
    // pays the reward. Either answer must free the screen.
    VaskSdkUtil::GetInstance()->OnAdCallback("Click_SkinDiamondReward|1");
    EXPECT_FALSE(view->isAniming());
}

// --- the advertisement --------------------------------------------------------------------

TEST_F(UiSkinTest, TheAdvertisementGivesDiamondsThatFlyIntoTheCounter) {
    loadContent({.reward = 25});
    // With a reward of 25 the data goes to 125 on the answer, while the label stays at 100 until
    // diamonds arrive.
    data->setCurrDiamond(100);
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->txtDiamondReward->text(), "25");

    tap(adButton(view));
    ASSERT_EQ(host->shown.back().placement, "Click_SkinDiamondReward");
    EXPECT_TRUE(view->isAniming());
    VaskSdkUtil::GetInstance()->OnAdCallback("Click_SkinDiamondReward|0");
    EXPECT_EQ(data->currDiamond(), 125);
    EXPECT_EQ(dispatched[GameEvent::LACK_REWARD_DIAMOND], 1);
    // The screen is free as soon as the answer is in, although the flight has yet to start.
    EXPECT_FALSE(view->isAniming()) << "the flight keeps the screen busy";
    // The bridge keeps the handler: a repeated answer gives nothing more.
    VaskSdkUtil::GetInstance()->OnAdCallback("Click_SkinDiamondReward|0");
    EXPECT_EQ(data->currDiamond(), 125);
    EXPECT_EQ(dispatched[GameEvent::LACK_REWARD_DIAMOND], 1);

    // The flight starts a frame later, twenty diamonds at their own size.
    frames(2);
    std::vector<engine::Image*> flying;
    // Inactive images are fetched too and then filtered. The pointers are kept, because each
    // diamond is hidden on arrival and checked once more after that.
    for (engine::Image* dia : view->connDiamondAnim->getComponentsInChildren<engine::Image>(true))
        if (dia->node()->activeSelf()) flying.push_back(dia);
    ASSERT_EQ(flying.size(), static_cast<size_t>(UiSkin::DIAMOND_ANIM_COUNT));
    for (engine::Image* dia : flying) EXPECT_FLOAT_EQ(dia->node()->localScale().x, 1.0f);
    EXPECT_EQ(view->txtDiamondNow->text(), "100") << "the counter waits for the flight";

    std::set<std::string> shown;
    // Samples the label on each frame until the counter holds the full amount.
    ASSERT_TRUE(runUntil([&] {
        shown.insert(view->txtDiamondNow->text());
        return view->cachedDiamond == 125;
    }));
    const glm::vec3 end = view->diamondAnimEnd->position();
    for (engine::Image* dia : flying) {
        EXPECT_FALSE(dia->node()->activeSelf());
        // Compared in world positions, with less than one unit of tolerance, so each diamond must
        // have reached the counter before it was hidden.
        EXPECT_LT(glm::distance(dia->node()->position(), end), 1.0f) << "a diamond stopped short";
    }
    EXPECT_EQ(view->txtDiamondNow->text(), "125");
    EXPECT_GT(shown.size(), 3u) << "the counter jumped";
}

TEST_F(UiSkinTest, AnAdvertisementThatDoesNotComeGivesNothingAndSaysSo) {
    struct Case {
        const char* name;
        bool hostFails; // the host call itself fails; the bridge answers false a frame later
        // Null when the host call fails, since the bridge then gives the answer itself and the
        // test must not send a second one.
        const char* answer;
    };
    const Case cases[] = {{"the host says no", false, "Click_SkinDiamondReward|1"}, {"the host call fails", true, nullptr}};
    loadContent();
    data->setCurrDiamond(40);
    std::vector<std::string> toasts;
    // The handler is known by its owner and the number 1, the pair used to remove it at the end.
    MrEvent::GetInstance()->on<std::any>(GameEvent::TOAST_MSG, EventHandler<std::any&>(this, 1, [&](std::any& v) {
                                             toasts.push_back(std::any_cast<std::string>(v));
                                         }));
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        host->failing = c.hostFails;
        tap(adButton(view));
        if (c.answer) VaskSdkUtil::GetInstance()->OnAdCallback(c.answer);
        // Ten frames are enough for the bridge's own answer, which comes one frame after the tap.
        ASSERT_TRUE(runUntil([view] { return !view->isAniming(); }, 10));
        host->failing = false;
        // Compares the whole list, so a second message for the same failure would be noticed.
        EXPECT_EQ(toasts, std::vector<std::string>{engine::Catalogue::tr(GameTexts::NO_AD)});
        EXPECT_EQ(data->currDiamond(), 40);
        EXPECT_EQ(dispatched[GameEvent::LACK_REWARD_DIAMOND], 0);
        // A flight starts a frame after its reward, so a wrong one would be visible only after a
        // short wait.
        frames(3);
        for (engine::Image* dia : view->connDiamondAnim->getComponentsInChildren<engine::Image>(true))
            EXPECT_FALSE(dia->node()->activeSelf());
    }
    // Free again: the offer can be taken.
    tap(adButton(view));
    VaskSdkUtil::GetInstance()->OnAdCallback("Click_SkinDiamondReward|0");
    // 40 and the default reward of 15. The two failures before left the offer usable.
    EXPECT_EQ(data->currDiamond(), 55);
    // The lambda passed here is not run; owner and number pick the handler to remove. It has to go
    // before the test ends, since it writes to the local list of toasts.
    MrEvent::GetInstance()->off<std::any>(GameEvent::TOAST_MSG, EventHandler<std::any&>(this, 1, [](std::any&) {}));
}

TEST_F(UiSkinTest, AnAdvertisementAnsweredAfterTheScreenClosedStillPays) {
    loadContent();
    data->setCurrDiamond(40);
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    tap(adButton(view));
    // The proxy is gone when the answer comes, so the reward must not depend on the view.
    closeAndWait(proxy);
    VaskSdkUtil::GetInstance()->OnAdCallback("Click_SkinDiamondReward|0");
    EXPECT_EQ(data->currDiamond(), 55);
    EXPECT_EQ(dispatched[GameEvent::LACK_REWARD_DIAMOND], 1);
}

// --- pages --------------------------------------------------------------------------------

TEST_F(UiSkinTest, TheArrowsStepThroughThePagesAndTheIndicatorAndControlsFollow) {
    loadContent();
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->maxPage(), 2);
    // The second page's offset from the first is the width of a page, the unit for every expected
    // position below.
    const float pageWidth =
        view->scrollContent->content->node()->child(1)->getComponent<engine::RectTransform>()->anchoredPosition().x;
    ASSERT_GT(pageWidth, 0.0f);

    struct Step {
        const char* what;
        // Stands in for the arrow when that is hidden, so the ends of the page range can be tested
        // as well.
        void (UiSkin::*press)();
        const char* arrow; // tapped when shown, else the handler is called
        int page;
    };
    // The steps build on each other. Right wraps from the last page to the first, while left stops
    // at the first.
    const Step steps[] = {
        {"right from the first", &UiSkin::event_right, "right", 1},
        {"right on the last goes round to the first", &UiSkin::event_right, "right", 0},
        {"left on the first stays", &UiSkin::event_left, "left", 0},
        {"right again", &UiSkin::event_right, "right", 1},
        {"left back", &UiSkin::event_left, "left", 0},
    };
    // The controls of one page are shown at a time, and each arrow only where there is a page on
    // its side. The current page's dot is the one not interactable: page 0 gives false, true.
    auto check = [&](int page) {
        EXPECT_EQ(view->currPage(), page);
        EXPECT_EQ(view->objAnchorLeft->activeSelf(), page > 0);
        EXPECT_EQ(view->objAnchorRight->activeSelf(), page < 1);
        EXPECT_EQ(view->connCtr->child(0)->activeSelf(), page == 0);
        EXPECT_EQ(view->connCtr->child(1)->activeSelf(), page == 1);
        std::vector<bool> dots;
        for (engine::Toggle* t : view->connAnchor->getComponentsInChildren<engine::Toggle>(true))
            if (t->node()->activeSelf()) dots.push_back(t->interactable());
        EXPECT_EQ(dots, (std::vector<bool>{page != 0, page != 1}));
    };
    check(0);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        engine::Node* arrow = std::string(s.arrow) == "right" ? view->objAnchorRight.get() : view->objAnchorLeft.get();
        hush();
        // A hidden arrow cannot be tapped, as with the right one on the last page.
        if (arrow->activeInHierarchy())
            tap(arrow);
        else
            (view->*s.press)();
        check(s.page);
        EXPECT_TRUE(view->isAniming()) << "a page move, even to the page shown";
        EXPECT_TRUE(heard(UiSkin::SOUND_CLICK));
        ASSERT_TRUE(runUntil([view] { return !view->isAniming(); }));
        // The content moves left as the page number rises: page 1 rests at minus one page width,
        // page 0 at 0.
        EXPECT_NEAR(content(view)->anchoredPosition().x, -pageWidth * s.page, 0.01f);
        // The page view is disabled while a move runs and must take drags again afterwards.
        EXPECT_TRUE(view->scrollContent->enabled());
    }
}

TEST_F(UiSkinTest, ADragMakesTheNearestPageCurrentAndTheReleaseGlidesThere) {
    loadContent();
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    engine::Node* pages = view->scrollContent->node();
    glm::vec3 c[4];
    pages->getComponent<engine::RectTransform>()->worldCorners(c);
    // Corners 0 and 2 are opposite ones, so their x difference is the width on the screen, the
    // unit the pointer moves in. pageWidth is in layout units, and the two may differ.
    const float widthPx = c[2].x - c[0].x;
    const float pageWidth =
        view->scrollContent->content->node()->child(1)->getComponent<engine::RectTransform>()->anchoredPosition().x;
    const glm::vec2 from = centreOf(pages);
    engine::Input* input = engine::Input::current();

    struct Case {
        const char* name;
        // Positive values pull the content left, towards the next page; negative ones pull it
        // back.
        float share; // of a page width, to the left
        int page;
    };
    // The cases follow each other. The first ends on page 0 and the second on page 1, from where
    // the third pulls back: -1 + 0.7 leaves -0.3 of a width, nearer to page 0.
    for (Case k : {Case{"less than half a page stays", 0.3f, 0}, Case{"more than half a page turns", 0.65f, 1},
                   Case{"back by more than half", -0.7f, 0}}) {
        SCOPED_TRACE(k.name);
        const float start = content(view)->anchoredPosition().x;
        input->injectPointer(engine::PointerPhase::Down, from);
        frames(1);
        const glm::vec2 to = from - glm::vec2(widthPx * k.share, 0.0f);
        // Twenty small moves, a frame each, so the drag is seen as a moving finger and not as one
        // jump.
        for (int i = 1; i <= 20; ++i) {
            input->injectPointer(engine::PointerPhase::Move, from + (to - from) * (static_cast<float>(i) / 20));
            frames(1);
        }
        // The finger holds: the page follows it, the view is not moved to the page.
        EXPECT_EQ(view->currPage(), k.page);
        // Allows 5% of a page for the part of the movement that goes into recognising a drag.
        EXPECT_NEAR(content(view)->anchoredPosition().x, start - pageWidth * k.share, pageWidth * 0.05f);
        EXPECT_EQ(view->objAnchorLeft->activeSelf(), k.page > 0);
        // Only the release starts the glide that brings the content exactly onto the page.
        input->injectPointer(engine::PointerPhase::Up, to);
        frames(1);
        ASSERT_TRUE(runUntil([view] { return !view->isAniming(); }));
        EXPECT_NEAR(content(view)->anchoredPosition().x, -pageWidth * k.page, 0.01f);
    }

    // Halfway between two pages the lower one wins.
    content(view)->setAnchoredPosition({-pageWidth * 0.5f, 0});
    // Set to the wrong page first, so the 0 expected below must come from the drag handler.
    view->setCurrPage(1);
    view->event_drag();
    EXPECT_EQ(view->currPage(), 0);
}

// --- choosing a skin ----------------------------------------------------------------------

TEST_F(UiSkinTest, TappingACellSelectsAnUnlockedSkinAndNothingElse) {
    // Diamond skins 0 and 2 and key skin 101 are owned, which leaves one locked cell on each page.
    loadContent({.diamondSkins = 3, .keySkins = 2});
    data->addOwnHammerSkin(2);
    data->addOwnHammerSkin(FIRST_KEY_SKIN + 1);
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    const auto diamond = cells(view->connSkinDiamond.get());
    const auto key = cells(view->connSkinKey.get());
    ASSERT_EQ(diamond.size(), 3u);
    ASSERT_EQ(key.size(), 2u);

    struct Step {
        const char* what;
        int page;
        RandomSlotCell* cell;
        int32_t current; // the skin in use afterwards
        // A running total, so a tap that changes nothing repeats the number of the step before.
        int changes;     // "HAMMER_CHANGE_SKIN" so far
        std::vector<int> diamondStatus;
        std::vector<int> keyStatus;
    };
    // Each step starts from the state the last one left. Choosing on one page must also release
    // the selected cell on the other, as the step to the key page shows.
    const Step steps[] = {
        {"a locked cell", 0, diamond[1], 0, 0, {SELECTED, LOCK, UNLOCK}, {LOCK, UNLOCK}},
        {"the selected cell", 0, diamond[0], 0, 0, {SELECTED, LOCK, UNLOCK}, {LOCK, UNLOCK}},
        {"an unlocked cell", 0, diamond[2], 2, 1, {UNLOCK, LOCK, SELECTED}, {LOCK, UNLOCK}},
        {"an unlocked cell on the key page", 1, key[1], FIRST_KEY_SKIN + 1, 2, {UNLOCK, LOCK, UNLOCK}, {LOCK, SELECTED}},
        {"a locked cell on the key page", 1, key[0], FIRST_KEY_SKIN + 1, 2, {UNLOCK, LOCK, UNLOCK}, {LOCK, SELECTED}},
        {"back on the first page", 0, diamond[0], 0, 3, {SELECTED, LOCK, UNLOCK}, {LOCK, UNLOCK}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The cell has to be in view before it can be tapped, so the page is changed and its move
        // waited out.
        if (view->currPage() != s.page) {
            view->setCurrPage(s.page);
            view->changePageAnim();
            ASSERT_TRUE(runUntil([view] { return !view->isAniming(); }));
        }
        tap(s.cell->node());
        EXPECT_EQ(data->currHammerSkinId(), s.current);
        EXPECT_EQ(dispatched[GameEvent::HAMMER_CHANGE_SKIN], s.changes);
        EXPECT_EQ(statuses(view->connSkinDiamond.get()), s.diamondStatus);
        EXPECT_EQ(statuses(view->connSkinKey.get()), s.keyStatus);
    }
}

// --- the won skin -------------------------------------------------------------------------

TEST_F(UiSkinTest, TheWonCellIsSelectedWhenTheResultScreenClosesOnlyIfThePlayerUsesIt) {
    struct Case {
        const char* name;
        const char* control; // below the result screen's view
        // Whether closing by this control puts the won skin to use.
        bool used;
        const char* placement;
    };
    const Case cases[] = {
        {"use it", "panel/btnConfirm", true, "Click_ResultSkinYes"},
        {"not now", "panel/btnClose", false, "Click_ResultSkinNo"},
    };
    // The second round draws from what the first left locked.
    loadContent({.diamondSkins = 4, .keySkins = 1});
    // Both rounds draw index 1. The first finds 1, 2 and 3 locked and wins skin 2; the second
    // finds 1 and 3 and wins skin 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the choice of the round before, so each round starts with skin 0 selected.
        data->setCurrHammerSkinId(0);
        data->setCurrDiamond(1000);
        UiSkin* view = open();
        ASSERT_NE(view, nullptr);
        RandomSlotCell* before = view->currSelectedCell.get();
        // The cell and its id are noted before the draw, which removes both from the lists.
        RandomSlotCell* won = view->diamondSkinCells[1].get();
        const int32_t wonId = view->diamondSkinList[1]->skinid();
        drawAndWait(view, 1);
        UiResultSkin* result = shownResult();
        ASSERT_NE(result, nullptr);
        // Counted after the draw, so the comparison below covers the closing alone.
        const int changes = dispatched[GameEvent::HAMMER_CHANGE_SKIN];

        tap(result->node()->find(c.control));
        EXPECT_EQ(placements(c.placement), 1);
        EXPECT_EQ(data->currHammerSkinId(), c.used ? wonId : 0);
        EXPECT_EQ(won->currFrame(), c.used ? SELECTED : UNLOCK);
        EXPECT_EQ(before->currFrame(), c.used ? UNLOCK : SELECTED);
        EXPECT_EQ(view->currSelectedCell.get(), c.used ? won : before);
        EXPECT_TRUE(data->ownHammerSkin(wonId)) << "closing gave the skin back";
        // Using the skin from the result screen changes the selection without this screen sending
        // the event, unlike a tap on a cell.
        EXPECT_EQ(dispatched[GameEvent::HAMMER_CHANGE_SKIN], changes);
        // Waits for the mask as well as the screen, because the tap on the won cell below must get
        // through to it.
        ASSERT_TRUE(runUntil([this] { return ui->openProxies<UiResultSkinProxy>().empty() && ui->maskCounnter() == 0; }));

        // The won cell now selects like any unlocked one.
        if (!c.used) {
            tap(won->node());
            EXPECT_EQ(data->currHammerSkinId(), wonId);
            EXPECT_EQ(won->currFrame(), SELECTED);
        }
        closeAndWait(proxy);
    }
}

TEST_F(UiSkinTest, TheCloseButtonClosesTheScreen) {
    loadContent();
    UiSkin* view = open();
    ASSERT_NE(view, nullptr);
    engine::Handle<BaseUiProxy> h(proxy);
    tap(view->node()->find("panel/btnClose"));
    // Closing is marked within the tap, while the proxy still exists; only later frames destroy
    // it, so this line may still read it.
    EXPECT_TRUE(proxy->isClosing);
    EXPECT_FALSE(ui->isOpen<UiSkinProxy>());
    ASSERT_TRUE(runUntil([h] { return !h; }));
    // The mask count must be back at zero, or the screens beneath would stay blocked.
    EXPECT_EQ(ui->maskCounnter(), 0);
}

} // namespace
