// HiddenUnderPopups: for a label of a screen on a layer above Normal (the game screen's level
// title) that would otherwise draw over the popups of the layer Normal, whose dimming should
// cover everything behind them. While any screen of the layer Normal other than the start screen
// and the aiming display is open (the result, skin, settings, offline and lack-of-currency
// screens), the node's CanvasGroup fades the label out, and back in once the last one has gone.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ComponentRegistry.h"

class HiddenUnderPopups : public engine::Component {
public:
    // Seconds of the fade either way, about as long as a popup takes to dim the screen.
    float fadeSeconds = 0.15f;

    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        t.prop("fadeSeconds", &HiddenUnderPopups::fadeSeconds);
    }

    // A screen that covers the level is open on the layer Normal.
    static bool popupOpen();

    void awake() override;
    void update() override;

private:
    engine::Handle<engine::CanvasGroup> _group;
};
