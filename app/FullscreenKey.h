// FullscreenKey: F11, and Enter with Alt held, switch the window between fullscreen (the
// desktop's) and the window it was. Nothing happens without a window (headless).
#pragma once

#include "engine/scene/Component.h"

class FullscreenKey : public engine::Component {
public:
    // Creates the component on a node that survives scene loads.
    static FullscreenKey* install();
    void update() override;
    // Whether this frame's keys ask for the switch.
    static bool asked();
};
