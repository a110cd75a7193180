// UiGame: the game screen, opened by the title screen on the layer NormalAlert and kept open for
// as long as the player is in the level scene. It shows little of its own (the level's title at
// the top, and a hidden debug panel with a level picker); its work is the flow between levels:
// it answers the level events on the bus by opening the screens below it on the layer Normal
// (the aiming display and the start screen when a level is set up, a result screen when a level
// ends, the offline reward when it has opened), moves the player on to the next level when a
// winning result screen starts to close, and announces every screen that opens or closes to the
// host as a placement ("UiOpen_UiSkinProxy", "UiClose_UiSkinProxy").
//
// It sits above the Normal screens, so only its own controls take taps: the title does not.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "ui/BaseUi.h"

namespace engine {
class Node;
}

class UiGame : public BaseUi {
public:
    // The scene the levels are played in; the first level starts once it is loaded.
    static constexpr const char* LEVEL_SCENE = "level";
    // Keys held from which a won key level opens the key reward screen first.
    static constexpr int32_t KEY_SCREEN_KEYS = 3;

    // The current level as "{level}.{modelName}" ("12.tower").
    engine::Handle<engine::Text> modelTitle;
    // The debug list's content: its first child button (with a child label) is the template of
    // the level buttons.
    engine::Handle<engine::Node> connModel;
    // One button per configured level, in the order of the level list.
    std::vector<engine::Handle<engine::Button>> modelIndexList;
    // True until the first level set-up of this instance has run: that one starts straight at
    // the aiming display, every later one at the start screen.
    bool isFirstGame = true;
    // The debug panel; hidden until "DEBUG_OPEN".
    engine::Handle<engine::Node> connDebug;

    // Layout of the level list: buttons per row and the gap around them (canvas units).
    int levelColumns = 2;
    float levelSpacing = 24.0f;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("modelTitle", &UiGame::modelTitle)
            .prop("connModel", &UiGame::connModel)
            .prop("connDebug", &UiGame::connDebug)
            .prop("levelColumns", &UiGame::levelColumns)
            .prop("levelSpacing", &UiGame::levelSpacing)
            .handler("event_backToMenu", &UiGame::event_backToMenu)
            .handler("event_clean", &UiGame::event_clean)
            .handler("event_setModel", &UiGame::event_setModel)
            .handler("event_setModelScroll", &UiGame::event_setModelScroll)
            .handler("event_closeDebug", &UiGame::event_closeDebug);
    }

    // Starts the start routine (waits for the level scene, then starts the first level).
    void start() override;
    // The start routine: waits until the level scene is loaded, fills the debug list, writes the
    // title and dispatches "LEVEL_RESTART".
    engine::Routine doStart();

    // Registers the level and screen handlers on the bus.
    void onUiOpenStart() override;
    // Offers the offline reward (after the first level set-up, see checkOfflineReward).
    void onUiOpenFinish() override;
    // Removes what onUiOpenStart registered.
    void onUiCloseStart() override;

    // "LEVEL_FINISH" and "HAMMER_MISS_DELAY": the fail screen when boxes stand and no swing is
    // left; on a cleared building the result screen of the level's type; otherwise nothing.
    void balance();
    // Opens the gold result screen, which moves on to the next level when it starts to close.
    // value is not used: this is also the key reward screen's close-start callback.
    void showGoldReward(BaseUiProxy* value = nullptr);
    // Opens the diamond result screen, which moves on to the next level when it starts to close.
    void showDiamondReward();
    // "LEVEL_RESTART": announces the restart, closes the Normal screens but the start screen and
    // the aiming display, then shows the aiming display (the first time) or the start screen.
    void onResetLevel();
    // Writes the current level into modelTitle.
    void refreshUi();
    // Opens the offline reward screen when gold has accrued away.
    void checkOfflineReward();
    // "DEBUG_OPEN": shows the debug panel.
    void debugOpen();
    // "EVENT_UI_OPEN_START" / "EVENT_UI_CLOSE_FINISH": the placement "UiOpen_{proxy type}" /
    // "UiClose_{proxy type}".
    void uiOpen(BaseUiProxy& value);
    void uiClose(BaseUiProxy& value);

    // --- controls of the template --------------------------------------------------------
    // Closes every Normal and NormalAlert screen, this one included, and opens the title screen.
    void event_backToMenu();
    // Debug: deletes every stored entry, closes the Normal screens and restarts at level index 0.
    void event_clean();
    // Debug: plays the level whose number starts the label's text ("12.tower" → level 12).
    // A label without a configured level number in front changes nothing.
    void event_setModel(engine::Text* text);
    // Debug: scrolls the list so that the current level's button comes to its top.
    void event_setModelScroll();
    // Debug: hides the debug panel again.
    void event_closeDebug();

private:
    // Step 2 of the start routine: one button per level, labelled and laid out in rows.
    void makeLevelList();
    // Appended to a result screen's close start: the next level becomes current (wrapping after
    // the last) and is set up.
    static void addLevelAdvance(BaseUiProxy& result);
    static bool isLevelSceneLoaded();

    // The offline screen was due before the first level set-up: it opens after it, so that the
    // set-up's closing of the Normal screens does not take it away again.
    bool _offlineCheckWaiting = false;
    bool _listening = false;
};
