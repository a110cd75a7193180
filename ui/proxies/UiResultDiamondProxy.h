// UiResultDiamondProxy: the proxy of the result screen of a won diamond level; its view
// UiResultDiamond comes with the template "ui/UiResultDiamond".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiResultDiamondProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiResultDiamond"; }
};
