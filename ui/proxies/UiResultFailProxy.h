// UiResultFailProxy: the proxy of the fail screen (revive by advertisement, or replay); its view
// UiResultFail comes with the template "ui/UiResultFail".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiResultFailProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiResultFail"; }
};
