// UiFortune: the lucky-spin screen ("ui/UiFortune"). It has a proxy and a template and no behaviour
// of its own; nothing in the game opens it yet.
#pragma once

#include "engine/ui/ComponentRegistry.h"
#include "ui/BaseUi.h"

class UiFortune : public BaseUi {
public:
    template <class T>
    static void describe(engine::TypeBuilder<T>& t) {
        BaseUi::describe(t);
    }
};
