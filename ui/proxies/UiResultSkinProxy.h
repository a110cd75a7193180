// UiResultSkinProxy: the proxy of the screen that shows a newly won hammer skin; its view
// UiResultSkin comes with the template "ui/UiResultSkin".
#pragma once

#include <string>

#include "ui/BaseUiProxy.h"

class UiResultSkinProxy : public BaseUiProxy {
public:
    std::string getUiPath() const override { return "ui/UiResultSkin"; }
};
