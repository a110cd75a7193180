// UiToastProxy: the proxy of the message layer (layer SystemAlert, open for the whole run); its
// view UiToast comes with the template "ui/UiToast".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiToastProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiToast"; }
};
