// UiResultKeyProxy: the proxy of the key reward screen of nine cells; its view UiResultKey comes
// with the template "ui/UiResultKey".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiResultKeyProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiResultKey"; }
};
