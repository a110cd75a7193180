// UiOfflineProxy: the proxy of the offline reward screen; its view UiOffline comes with the
// template "ui/UiOffline".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiOfflineProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiOffline"; }
};
