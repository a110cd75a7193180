// UiGameRunProxy: the proxy of the aiming display; its view UiGameRun comes with the template
// "ui/UiGameRun".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiGameRunProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiGameRun"; }
};
