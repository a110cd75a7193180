#include "screens/UiGame.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <typeindex>

#include <glm/glm.hpp>

#include "core/CommonExtension.h"
#include "core/GameAd.h"
#include "core/GameEvent.h"
#include "core/MrEvent.h"
#include "core/MrNative.h"
#include "core/ScreenEvent.h"
#include "core/TypeName.h"
#include "core/VaskSdkUtil.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "gameplay/SceneLevel.h"
#include "ui/MrUi.h"
#include "ui/proxies/UiGameRunProxy.h"
#include "ui/proxies/UiGameStartProxy.h"
#include "ui/proxies/UiIndexProxy.h"
#include "ui/proxies/UiOfflineProxy.h"
#include "ui/proxies/UiResultDiamondProxy.h"
#include "ui/proxies/UiResultFailProxy.h"
#include "ui/proxies/UiResultKeyProxy.h"
#include "ui/proxies/UiResultSuccProxy.h"

namespace {

// "{level}.{modelName}": the title and the debug buttons' labels.
std::string levelLabel(const ProtoLevel& level) { return std::to_string(level.level()) + "." + level.modelname(); }

// The placement is only announced: nothing waits for the host's answer.
void announce(const std::string& placement) {
    // Without a bridge the announcement is dropped and the game goes on.
    if (VaskSdkUtil* bridge = VaskSdkUtil::GetInstance()) bridge->CreateAd(placement, {});
}

// The child label of a level button.
engine::Text* labelOf(const engine::Button* button) {
    return button ? button->node()->getComponentInChildren<engine::Text>(true) : nullptr;
}

} // namespace

// --- start --------------------------------------------------------------------------------

void UiGame::start() {
    BaseUi::start();
    startRoutine(doStart());
}

// No world yet counts as not loaded, so doStart keeps waiting instead of failing.
bool UiGame::isLevelSceneLoaded() {
    engine::World* world = engine::World::current();
    if (!world) return false;
    for (const engine::Scene* scene : world->scenes())
        if (scene->name() == LEVEL_SCENE) return true;
    return false;
}

engine::Routine UiGame::doStart() {
    while (!isLevelSceneLoaded()) co_await engine::nextFrame();
    // The first building's boxes are copied a slice a frame behind the title, not all in the
    // frame of the build.
    co_await SceneLevel::waitForPools();
    makeLevelList();
    refreshUi();
    // The level scene builds the level on the same event, before onResetLevel runs.
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
}

// Rebuilds the list from scratch with one button per level, in the order of levelInfoList, so
// buttons[i] belongs to levels[i]. event_setModelScroll later searches the handles collected here.
void UiGame::makeLevelList() {
    modelIndexList.clear();
    engine::Node* content = connModel.get();
    if (!content) return;
    auto* contentRect = content->getComponent<engine::RectTransform>();
    if (!contentRect) return;
    const auto& levels = MrData::GetInstance()->levelInfoList();
    const auto buttons = CommonExtension::CloneInner<engine::Button>(contentRect, static_cast<int>(levels.size()));

    // Rows of levelColumns buttons from the top of the content, centred across it.
    const int columns = std::max(1, levelColumns);
    float rowHeight = 0.0f;
    for (size_t i = 0; i < buttons.size(); ++i) {
        engine::Button* button = buttons[i];
        modelIndexList.emplace_back(button);
        if (engine::Text* label = labelOf(button)) label->setText(levelLabel(*levels[i]));
        auto* rect = button->getComponent<engine::RectTransform>();
        if (!rect) continue;
        const glm::vec2 size = rect->sizeDelta();
        rowHeight = std::max(rowHeight, size.y);
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        // Columns spread evenly around zero: with 3 columns, width 100 and spacing 10, x is -110,
        // 0 and 110. With height 40, y is -10 for the first row and -60 for the second.
        const float x = (static_cast<float>(column) - static_cast<float>(columns - 1) * 0.5f) * (size.x + levelSpacing);
        const float y = -(levelSpacing + static_cast<float>(row) * (size.y + levelSpacing));
        // Anchor and pivot both sit at the top centre, which is what makes x an offset from the
        // middle and y a distance down from the top edge.
        rect->setAnchors(glm::vec2(0.5f, 1.0f), glm::vec2(0.5f, 1.0f));
        rect->setPivot(glm::vec2(0.5f, 1.0f));
        rect->setAnchoredPosition(glm::vec2(x, y));
    }
    // The content is as tall as its rows, so that the scroll view can reach the last one.
    const int rows = (static_cast<int>(buttons.size()) + columns - 1) / columns;
    // The row count is rounded up: 7 buttons in 3 columns make 3 rows, so height 40 and spacing 10
    // give 10 + 3 * 50 = 160. An empty list leaves just one spacing.
    contentRect->setSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical,
                                           levelSpacing + static_cast<float>(rows) * (rowHeight + levelSpacing));
}

// --- lifecycle ----------------------------------------------------------------------------

void UiGame::onUiOpenStart() {
    // The flag keeps a repeated open from subscribing the handlers twice; onUiCloseStart resets
    // it.
    if (_listening) return;
    _listening = true;
    MrEvent* bus = MrEvent::GetInstance();
    bus->on(GameEvent::LEVEL_RESTART, this, &UiGame::onResetLevel);
    bus->on(GameEvent::LEVEL_FINISH, this, &UiGame::balance);
    bus->on(GameEvent::HAMMER_BALANCE_MISS, this, &UiGame::balance);
    bus->on(GameEvent::DEBUG_OPEN, this, &UiGame::debugOpen);
    // Registered before this screen's own open start is announced, so it is announced too.
    bus->on<BaseUiProxy>(ScreenEvent::EVENT_UI_OPEN_START, this, &UiGame::uiOpen);
    bus->on<BaseUiProxy>(ScreenEvent::EVENT_UI_CLOSE_FINISH, this, &UiGame::uiClose);
}

void UiGame::onUiOpenFinish() {
    // The first set-up closes the Normal screens: an offline screen opened before it would be
    // taken away at once, so it waits for that set-up.
    if (isFirstGame) {
        _offlineCheckWaiting = true;
        return;
    }
    checkOfflineReward();
}

void UiGame::onUiCloseStart() {
    if (!_listening) return;
    _listening = false;
    MrEvent* bus = MrEvent::GetInstance();
    // Each subscription made in onUiOpenStart is undone with the same event, type and method; one
    // left behind would keep calling this screen after it closes.
    bus->off(GameEvent::LEVEL_RESTART, this, &UiGame::onResetLevel);
    bus->off(GameEvent::LEVEL_FINISH, this, &UiGame::balance);
    bus->off(GameEvent::HAMMER_BALANCE_MISS, this, &UiGame::balance);
    bus->off(GameEvent::DEBUG_OPEN, this, &UiGame::debugOpen);
    bus->off<BaseUiProxy>(ScreenEvent::EVENT_UI_OPEN_START, this, &UiGame::uiOpen);
    bus->off<BaseUiProxy>(ScreenEvent::EVENT_UI_CLOSE_FINISH, this, &UiGame::uiClose);
}

// --- the flow between levels --------------------------------------------------------------

void UiGame::balance() {
    const SceneLevel* level = SceneLevel::PeekInstance();
    if (!level) return;
    // The level has its result already: a second finish of it must not stack a second one.
    MrUi* ui = MrUi::GetInstance();
    if (ui->isOpen<UiResultFailProxy>() || ui->isOpen<UiResultSuccProxy>() || ui->isOpen<UiResultDiamondProxy>() ||
        ui->isOpen<UiResultKeyProxy>())
        return;
    if (level->currBoxCount() != 0) {
        // A miss with swings left goes on playing.
        if (level->currHammerCount <= 0) MrUi::GetInstance()->open<UiResultFailProxy>(UiLayer::Normal);
        return;
    }
    MrData* data = MrData::GetInstance();
    const ProtoLevel* info = data->levelInfo();
    if (!info) return;
    // From here the win is owed: a run that ends before a result screen pays it is settled at
    // the next start.
    if (info->type() == TYPE_DEFAULT || info->type() == TYPE_KEY || info->type() == TYPE_DIAMOND) data->recordWonLevel();
    switch (info->type()) {
    case TYPE_DIAMOND: showDiamondReward(); break;
    case TYPE_KEY:
        if (data->currKey() >= KEY_SCREEN_KEYS) {
            auto* keys = MrUi::GetInstance()->open<UiResultKeyProxy>(UiLayer::Normal);
            engine::Handle<UiGame> self(this);
            // The gold result comes as the key screen starts to close, while the game goes on;
            // not when the game screen itself is already on its way out (back to the menu).
            keys->cbUiCloseStart.add([self](BaseUiProxy& p) {
                UiGame* game = self.get();
                if (!game || !game->proxy || game->isClosing()) return;
                game->showGoldReward(&p);
            });
        } else {
            showGoldReward(nullptr);
        }
        break;
    case TYPE_DEFAULT: showGoldReward(nullptr); break;
    default: break;
    }
}

void UiGame::addLevelAdvance(BaseUiProxy& result) {
    result.cbUiCloseStart.add([](BaseUiProxy&) {
        MrData* data = MrData::GetInstance();
        // The screen pays right after, in this frame: the store commits both or neither.
        data->clearWonLevel();
        data->setCurrLevelIndex(data->currLevelIndex() + 1);
        MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
    });
}

void UiGame::showGoldReward(BaseUiProxy*) {
    addLevelAdvance(*MrUi::GetInstance()->open<UiResultSuccProxy>(UiLayer::Normal));
}

void UiGame::showDiamondReward() { addLevelAdvance(*MrUi::GetInstance()->open<UiResultDiamondProxy>(UiLayer::Normal)); }

void UiGame::onResetLevel() {
    MrData* data = MrData::GetInstance();
    if (const ProtoLevel* info = data->levelInfo())
        announce(gameAdName(GameAd::On_GameRestart_) + std::to_string(info->level()));

    MrUi* ui = MrUi::GetInstance();
    // The start and run screens are spared because the code below pauses and resumes them; other
    // Normal screens, such as an old result, go.
    ui->closeAll(UiLayer::Normal, {typeid(UiGameStartProxy), typeid(UiGameRunProxy)});
    // The first level goes straight to the run screen. Later ones pause it if it is open and show
    // the start screen, resumed if it is still open and opened anew otherwise.
    if (isFirstGame) {
        isFirstGame = false;
        ui->open<UiGameRunProxy>(UiLayer::Normal);
    } else {
        if (ui->isOpen<UiGameRunProxy>()) ui->pause<UiGameRunProxy>();
        if (ui->isOpen<UiGameStartProxy>())
            ui->resume<UiGameStartProxy>();
        else
            ui->open<UiGameStartProxy>(UiLayer::Normal);
    }
    refreshUi();

    // Comes after closeAll, so the offline screen is not swept away; clearing the flag makes the
    // postponed check happen once.
    if (_offlineCheckWaiting) {
        _offlineCheckWaiting = false;
        checkOfflineReward();
    }
}

void UiGame::refreshUi() {
    engine::Text* title = modelTitle.get();
    const ProtoLevel* info = MrData::GetInstance()->levelInfo();
    if (title && info) title->setText(levelLabel(*info));
}

void UiGame::checkOfflineReward() {
    if (MrData::GetInstance()->offlineRewardGold() > 0) MrUi::GetInstance()->open<UiOfflineProxy>(UiLayer::Normal);
}

void UiGame::debugOpen() {
    if (engine::Node* panel = connDebug.get()) panel->setActive(true);
}

// typeid looks through the base reference to the actual proxy class, so the placement names the
// concrete screen.
void UiGame::uiOpen(BaseUiProxy& value) { announce("UiOpen_" + shortTypeName(typeid(value))); }

void UiGame::uiClose(BaseUiProxy& value) { announce("UiClose_" + shortTypeName(typeid(value))); }

// --- controls -----------------------------------------------------------------------------

void UiGame::event_backToMenu() {
    MrUi* ui = MrUi::GetInstance();
    // Nothing is spared here, unlike in onResetLevel, so the start and run screens close as well.
    // The title screen is opened afterwards because it lives on a layer being emptied.
    ui->closeAll(UiLayer::Normal | UiLayer::NormalAlert, {});
    ui->open<UiIndexProxy>(UiLayer::Normal);
}

void UiGame::event_clean() {
    MrNative::GetInstance()->clearStorage("");
    MrUi::GetInstance()->closeAll(UiLayer::Normal, {});
    // Set before the event, whose handlers read the current level.
    MrData::GetInstance()->setCurrLevelIndex(0);
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
}

void UiGame::event_setModel(engine::Text* text) {
    if (!text) return;
    const std::string& label = text->text();
    const size_t dot = label.find('.');
    // Takes the part before the first dot, so "12.Tower" gives "12". A label without a dot is used
    // whole, as find then returns npos.
    const std::string_view number = std::string_view(label).substr(0, dot);
    int32_t wanted = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), wanted);
    // Not a number up to the dot: no level to go to.
    if (error != std::errc() || end != number.data() + number.size()) return;

    MrData* data = MrData::GetInstance();
    const auto& levels = data->levelInfoList();
    const auto found = std::find_if(levels.begin(), levels.end(),
                                    [wanted](const ProtoLevel* level) { return level->level() == wanted; });
    // A number no level has would otherwise wrap to some other level.
    if (found == levels.end()) return;
    // The position in the list is stored, not the level number: level 12 found as the eleventh
    // entry sets index 10.
    data->setCurrLevelIndex(static_cast<int32_t>(found - levels.begin()));
    MrEvent::GetInstance()->dispatch(GameEvent::LEVEL_RESTART);
}

// Finds the current level's button by its text. This works because title and button labels both
// come from levelLabel; without a match the list stays where it is.
void UiGame::event_setModelScroll() {
    engine::Node* content = connModel.get();
    const engine::Text* title = modelTitle.get();
    if (!content || !title) return;
    for (const auto& handle : modelIndexList) {
        const engine::Button* button = handle.get();
        const engine::Text* label = labelOf(button);
        if (!label || label->text() != title->text()) continue;
        // A glide left over from a drag would carry the list away again.
        if (engine::Node* parent = content->parent())
            if (auto* scroll = parent->getComponentInParent<engine::ScrollView>()) scroll->stopMovement();
        // The content moves up by as much as the button lies below its origin: a button at y -160
        // puts the content at y 160.
        content->setLocalPosition(glm::vec3(0.0f, -button->node()->localPosition().y, 0.0f));
        return;
    }
}

void UiGame::event_closeDebug() {
    if (engine::Node* panel = connDebug.get()) panel->setActive(false);
}
