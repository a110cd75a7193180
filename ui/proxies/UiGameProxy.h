// UiGameProxy: the proxy of the game screen that runs the flow between levels (layer NormalAlert);
// its view UiGame comes with the template "ui/UiGame".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiGameProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiGame"; }
};
