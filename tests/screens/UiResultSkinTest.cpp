// The skin result screen on game data the test writes: the won skin shown at its picture's size
// with the fortune sound, the two ways out (use it, not now) with their placements, and the key
// reward screen's skin cells presenting their skin on it through the game's own registration.
#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "core/GameEvent.h"
#include "core/MrAudio.h"
#include "core/MrEvent.h"
#include "data/MrData.h"
#include "engine/log/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteSheet.h"
#include "engine/ui/TypeBuilder.h"
#include "screens/RandomSlotCell.h"
#include "screens/ScreenTypes.h"
#include "screens/UiResultKey.h"
#include "screens/UiResultSkin.h"
#include "ui/proxies/UiResultKeyProxy.h"
#include "ui/proxies/UiResultSkinProxy.h"

namespace {

// Drives the skin result screen through its proxy on a small game data set. A test calls
// loadContent() first, because skin() and open() read the records it leaves in data. open() stores
// the proxy it opened, and the checks then read the view, the sound pool, the placements the host
// received and the event counts in dispatched.
class UiResultSkinTest : public testing_support::PlayFixture {
protected:
    UiResultSkinTest() {
        engine::ComponentRegistry::global().add<UiResultSkin>("UiResultSkin");
        // Counts dispatches by event key. The lambda holds this fixture's address, so the
        // destructor has to take it out again.
        MrEvent::setDispatchObserver([this](const std::string& key) { ++dispatched[key]; });
    }
    // The observer and cbSetSkin are static and outlive the fixture. Both are reset here so that
    // the next test does not call into a destroyed object or inherit the registration of the last
    // test.
    ~UiResultSkinTest() override {
        MrEvent::setDispatchObserver({});
        UiResultKey::cbSetSkin = nullptr;
    }

    // One key level; skin 0 owned and in use, two diamond skins and two key skins to win.
    void loadContent(const std::vector<ProtoKeyReward>& keyRewards = {}) {
        LevelMap map;
        testing_support::addLevel(map, 1)->set_type(TYPE_KEY);
        map.add_hammerpowers()->set_value(100);
        map.add_hammersizes()->set_value(1);
        map.add_hammergolds()->set_value(10);
        for (const ProtoKeyReward& r : keyRewards) *map.add_keyrewards() = r;
        // One string serves as both model and icon, so skin 2 with "golden" is expected to show
        // the picture img/hammerSkin/golden.
        auto addSkin = [&](int32_t id, int32_t type, const std::string& icon) {
            ProtoHammerSkin* s = map.add_hammerskins();
            s->set_skinid(id);
            s->set_skintype(type);
            s->set_skinmodel(icon);
            s->set_skinicon(icon);
        };
        addSkin(0, SKIN_TYPE_DIAMOND, "classic");
        addSkin(1, SKIN_TYPE_DIAMOND, "lava");
        addSkin(2, SKIN_TYPE_DIAMOND, "golden");
        addSkin(6, SKIN_TYPE_KEY, "candy");
        addSkin(7, SKIN_TYPE_KEY, "frost");
        map.add_hammerskincosts()->set_diamondcost(50);
        data = load(map);
        ASSERT_TRUE(data->isDataLoaded) << data->loadError();
    }

    // Returns a reference into the list held by data, so no copy is made. An unknown id records a
    // failure and falls back to the first skin, because a reference has to refer to something.
    const ProtoHammerSkin& skin(int32_t id) const {
        for (const ProtoHammerSkin& s : data->hammerSkinList())
            if (s.skinid() == id) return s;
        ADD_FAILURE() << "no skin " << id;
        return data->hammerSkinList()[0];
    }

    // Opens the screen for a skin the way the openers do, and runs frames until it is shown.
    UiResultSkin* open(const ProtoHammerSkin& shown) {
        // The skin is handed over in the open-start callback, once the proxy has its view. The
        // callback captures a pointer and not a copy, so the record passed in must outlive the
        // opening; those from skin() live in the game data.
        proxy = ui->open<UiResultSkinProxy>(UiLayer::Normal);
        const ProtoHammerSkin* s = &shown;
        proxy->cbUiOpenStart.add([s](BaseUiProxy& p) {
            if (BaseUi* v = p.baseUi.get()) UiResultSkin::showOn(*v, *s);
        });
        // The handle turns empty when the proxy is destroyed. Testing it before reading the state
        // makes a vanished screen a failed wait instead of a read through a dead pointer.
        engine::Handle<BaseUiProxy> h(proxy);
        EXPECT_TRUE(runUntil([h] { return h && h->uiState() == UiState::Resume; }));
        UiResultSkin* view = viewOf<UiResultSkin>(proxy);
        EXPECT_NE(view, nullptr) << "the template's root is not the skin result screen";
        return view;
    }

    // Looks for a pool source that holds the clip and is still playing it. Empty slots and sources
    // without a clip are skipped.
    static bool playing(const std::string& name) {
        for (auto& s : MrAudio::GetInstance()->soundPool)
            if (s && s->clip() && s->clip()->name() == "audio/" + name && s->isPlaying()) return true;
        return false;
    }
    // Waits for the sound with a limit of 30, since it need not be playing yet at the moment of
    // the call.
    bool heard(const std::string& name) {
        return runUntil([&] { return playing(name); }, 30);
    }
    // A missing image, sprite or sheet gives an empty path, so the comparison fails with a
    // readable message and nothing null is dereferenced.
    static std::string spritePath(const engine::Image* image) {
        const auto& s = image ? image->sprite() : nullptr;
        return s && s->sheet ? s->sheet->path() : std::string();
    }
    // Counts over the whole list of the host. These tests do not clear it, so the count covers the
    // test from its start.
    int placements(const std::string& name) const {
        return static_cast<int>(
            std::count_if(host->shown.begin(), host->shown.end(), [&](const auto& s) { return s.placement == name; }));
    }

    MrData* data = nullptr;
    UiResultSkinProxy* proxy = nullptr;
    std::map<std::string, int> dispatched;
};

TEST_F(UiResultSkinTest, ShowsTheSkinItIsGivenAtThePicturesSizeWithTheFortuneSound) {
    loadContent();
    // Silences what was playing before, so a fortune sound heard below comes from this opening.
    MrAudio::GetInstance()->stopSound();
    engine::LogCapture log;
    UiResultSkin* view = open(skin(2));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_TRUE(heard(UiResultSkin::SOUND_FORTUNE));
    // The picture may arrive after the screen has reached Resume, so the path and size are read
    // once a sprite is there.
    ASSERT_TRUE(runUntil([view] { return view->imgSkin->sprite() != nullptr; }));
    EXPECT_EQ(view->cachedSkin.skinid(), 2);
    EXPECT_EQ(spritePath(view->imgSkin.get()), "img/hammerSkin/golden");
    EXPECT_TRUE(view->imgSkin->enabled());
    EXPECT_EQ(view->imgSkin->rectTransform()->sizeDelta(), view->imgSkin->sprite()->size);

    // Two skins in a row: the later one shows, whichever picture arrives last.
    view->setSkin(skin(6));
    view->setSkin(skin(1));
    // Leaves time for both pictures to arrive. If the one of skin 6 could still land after the one
    // of skin 1, the path below would say candy.
    frames(30);
    EXPECT_EQ(view->cachedSkin.skinid(), 1);
    EXPECT_EQ(spritePath(view->imgSkin.get()), "img/hammerSkin/lava");
}

TEST_F(UiResultSkinTest, EachWayOutKeepsOrChangesTheSkinInUseAndAnnouncesIt) {
    struct Case {
        const char* name;
        const char* control;
        const char* placement;
        int32_t inUse; // afterwards
    };
    const Case cases[] = {
        {"use it", "panel/btnConfirm", "Click_ResultSkinYes", 7},
        {"not now", "panel/btnClose", "Click_ResultSkinNo", 0},
    };
    loadContent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts skin 0 back in use, as the first case ends with 7 and "not now" must be seen to
        // keep 0.
        data->setCurrHammerSkinId(0);
        data->addOwnHammerSkin(7);
        // Taken after skin 7 was added, so the comparison below shows that neither way out changes
        // what is owned.
        const auto owned = data->ownHammerSkinIds();
        UiResultSkin* view = open(skin(7));
        ASSERT_NE(view, nullptr);
        // Cleared after the opening, so the counts cover the tap and what follows it.
        dispatched.clear();
        MrAudio::GetInstance()->stopSound();
        engine::Handle<BaseUiProxy> h(proxy);
        tap(view->node()->find(c.control));
        EXPECT_TRUE(proxy->isClosing);
        EXPECT_EQ(placements(c.placement), 1);
        EXPECT_EQ(data->currHammerSkinId(), c.inUse);
        EXPECT_EQ(data->ownHammerSkinIds(), owned);
        // The hammer takes the skin at its next reset: nothing is announced on the bus.
        EXPECT_EQ(dispatched[GameEvent::HAMMER_CHANGE_SKIN], 0);
        EXPECT_TRUE(heard(UiResultSkin::SOUND_CLICK));
        ASSERT_TRUE(runUntil([h] { return !h; }));
        EXPECT_EQ(ui->maskCounnter(), 0);
    }
    // Checked again after both rounds: a case that also announced the other way out would make one
    // of these 2.
    EXPECT_EQ(placements("Click_ResultSkinYes"), 1);
    EXPECT_EQ(placements("Click_ResultSkinNo"), 1);
}

TEST_F(UiResultSkinTest, AKeyRewardSkinCellPresentsItsSkinHere) {
    registerScreenTypes();
    ProtoKeyReward skinPrize;
    skinPrize.set_rewardquality(9);
    skinPrize.set_rewardtype(REWARD_TYPE_SKIN);
    skinPrize.set_rewardicon("skin");
    ProtoKeyReward gold;
    gold.set_rewardquality(1);
    gold.set_rewardtype(REWARD_TYPE_GOLD);
    gold.set_rewardvalue(100);
    gold.set_rewardicon("gold_small");
    loadContent({skinPrize, gold});
    data->setCurrKey(3);

    auto* keys = ui->open<UiResultKeyProxy>(UiLayer::Normal);
    engine::Handle<BaseUiProxy> hk(keys);
    ASSERT_TRUE(runUntil([hk] { return hk && hk->uiState() == UiState::Resume; }));
    auto* keyView = viewOf<UiResultKey>(keys);
    ASSERT_NE(keyView, nullptr);
    ASSERT_NE(keyView->randomHammerSkin, nullptr);
    // The screen draws the prize among the key skins, here 6 or 7, so the test reads which one it
    // was instead of expecting a fixed id.
    const int32_t won = keyView->randomHammerSkin->skinid();
    RandomSlotCell* cell = nullptr;
    // Rewards and cells run in parallel: the cell at index i presents the reward at index i.
    for (size_t i = 0; i < keyView->keyRewardList.size(); ++i)
        if (keyView->keyRewardList[i]->rewardtype() == REWARD_TYPE_SKIN) cell = keyView->keyRewardCells[i].get();
    ASSERT_NE(cell, nullptr);
    tap(cell->node());

    // The cell opens the skin screen itself, so the test has no proxy for it and finds it among
    // the open ones.
    ASSERT_TRUE(runUntil([this] { return !ui->openProxies<UiResultSkinProxy>().empty(); }));
    engine::Handle<BaseUiProxy> hr(ui->openProxies<UiResultSkinProxy>().front());
    ASSERT_TRUE(runUntil([hr] { return hr && hr->uiState() == UiState::Resume; }));
    auto* result = viewOf<UiResultSkin>(hr.get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->cachedSkin.skinid(), won);
    ASSERT_TRUE(runUntil([result] { return result->imgSkin->sprite() != nullptr; }));
    EXPECT_EQ(spritePath(result->imgSkin.get()), iconPath(skin(won)));
    EXPECT_TRUE(data->ownHammerSkin(won));

    tap(result->node()->find("panel/btnConfirm"));
    EXPECT_EQ(data->currHammerSkinId(), won);
    ASSERT_TRUE(runUntil([hr] { return !hr; }));
    EXPECT_EQ(hk->uiState(), UiState::Resume) << "the key reward screen goes on";
}

} // namespace
