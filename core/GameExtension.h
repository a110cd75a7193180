// GameExtension: small helpers the screens call on game types (placements; number display is
// added beside them). Static functions taking the object they extend as their first argument.
#pragma once

#include <functional>

#include "core/GameAd.h"

class VaskSdkUtil;

class GameExtension {
public:
    // --- placements ------------------------------------------------------------------------
    // Asks the bridge to show the placement named after value, with callback as its result
    // handler (may be empty).
    static void CreateAd(VaskSdkUtil* self, GameAd value, std::function<void(bool)> callback = {});
};
