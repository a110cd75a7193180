// The views of the title, toast, settings, end-game and lucky-spin screens under the names their
// templates use ("UiIndex", "UiToast", "UiSetting", "UiEndgame", "UiFortune"), and the label part
// the game screen's template uses ("HiddenUnderPopups"). Call once at start-up, before any of
// those templates loads (loader threads read the registry).
#pragma once

#include "engine/ui/ComponentRegistry.h"

void registerSmallScreenTypes(engine::ComponentRegistry& registry = engine::ComponentRegistry::global());
