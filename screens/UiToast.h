// UiToast: the message layer. Every text dispatched as "TOAST_MSG" (the typed "Object" channel, a
// std::any holding the text) shows as a short message that rises a quarter of the screen from
// conMsg and fades out over its last quarter, one second in all. Ten slots are used in turn; a
// burst of messages rises together, the newest drawn on top and lowest, each older one held just
// above the one after it where their paths would overlap, so every text stays readable. Start-up opens it
// once on the layer SystemAlert, above every other screen, and it stays open for the whole run.
//
// Being the one screen that is there all the time, it also tells the player when their progress
// is not being saved (MrNative::saveState): once when the run starts on a damaged or unusable
// saved game, and once each time commits start to fail; those notices stay NOTICE_SECONDS.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "core/MrNative.h"

#include "engine/scene/Handle.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ComponentRegistry.h"
#include "ui/BaseUi.h"

namespace engine {
class Node;
}

class UiToast : public BaseUi {
public:
    static constexpr int MSG_SLOTS = 10;
    // Seconds a message takes to rise and vanish.
    static constexpr float MSG_SECONDS = 1.0f;
    // Seconds a notice about the saved game stays: long enough to read, which one second is not.
    static constexpr float NOTICE_SECONDS = 4.0f;
    // A message dispatched with its own time on screen (a hint that must stay while it holds).
    struct Notice {
        std::string text;
        float seconds = MSG_SECONDS;
    };

    // The container of the slots; its position is where a message starts. Its first child with a
    // CanvasGroup is the slot that the others are cloned from.
    engine::Handle<engine::Node> conMsg;
    // The ten slots, each a group-faded node with a child label.
    std::vector<engine::Handle<engine::Node>> tranMsgList;
    // Messages shown so far; the n-th uses slot n mod 10 (the first message slot 1).
    int currMsgIndex = 0;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
        t.prop("conMsg", &UiToast::conMsg);
    }

    void onUiOpenStart() override;
    void onUiCloseStart() override;
    // Shows a notice when the saved game's state got worse.
    void update() override;
    // After the rises have moved this frame: lifts each shown message clear of the newer one
    // below it.
    void lateUpdate() override;
    // Shows the text form of value (a string; numbers and booleans are written out), or a Notice
    // for its seconds.
    void toast(std::any& value);
    // The catalogue key of the notice for a state of the saved game (GameTexts); nullptr for one
    // that needs none.
    static const char* saveNotice(MrNative::SaveState state);

private:
    // Shows text in the next slot, rising and fading over seconds.
    void show(const std::string& text, float seconds);

    // The saved game's state the player was last told about (or that needed no notice).
    MrNative::SaveState _cachedSaveState = MrNative::SaveState::Saving;
    // The running rise of each slot, so that a slot reused before its message has gone restarts
    // cleanly instead of being hidden by the older message's end.
    std::vector<engine::Tween> _msgTweens;
    // The number (currMsgIndex) of the message each slot shows: newer messages have larger ones.
    std::vector<int> _msgNumbers;
};
