// UiResultSuccProxy: the proxy of the gold result screen of a won level; its view UiResultSucc
// comes with the template "ui/UiResultSucc".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiResultSuccProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiResultSucc"; }
};
