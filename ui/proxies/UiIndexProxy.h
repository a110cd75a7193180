// UiIndexProxy: the proxy of the first screen: loads the level scene and hands over to the game
// screen; its view UiIndex comes with the template "ui/UiIndex".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiIndexProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiIndex"; }
};
