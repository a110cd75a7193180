// UiGameStartProxy: the proxy of the start screen with the hammer upgrades; its view UiGameStart
// comes with the template "ui/UiGameStart".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiGameStartProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiGameStart"; }
};
