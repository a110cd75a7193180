// UiSettingProxy: the proxy of the settings screen; its view UiSetting comes with the template
// "ui/UiSetting".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiSettingProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiSetting"; }
};
