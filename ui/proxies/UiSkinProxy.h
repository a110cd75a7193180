// UiSkinProxy: the proxy of the hammer skin screen; its view UiSkin comes with the template
// "ui/UiSkin".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiSkinProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiSkin"; }
};
