// UiEndgameProxy: the proxy of a screen without behaviour of its own (not opened by the game); its
// view UiEndgame comes with the template "ui/UiEndgame".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiEndgameProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiEndgame"; }
};
