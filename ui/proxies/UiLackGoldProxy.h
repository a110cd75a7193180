// UiLackGoldProxy: the proxy of the lack-of-gold offer; its view UiLackGold comes with the
// template "ui/UiLackGold".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiLackGoldProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiLackGold"; }
};
