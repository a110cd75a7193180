// UiLackDiamondProxy: the proxy of the lack-of-diamonds offer (not opened by the game); its view
// UiLackDiamond comes with the template "ui/UiLackDiamond".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiLackDiamondProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiLackDiamond"; }
};
