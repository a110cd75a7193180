// UiFortuneProxy: the proxy of a screen without behaviour of its own (not opened by the game); its
// view UiFortune comes with the template "ui/UiFortune".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiFortuneProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiFortune"; }
};
