// ScreenHarness: what the fixtures of the UI and screen tests ask of the game's screens, written
// once: open one through MrUi and run frames until it is shown, and find its view as its class
// (where its nodes are on the screen is Harness.h's centreOf).
#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "engine/app/Engine.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "support/Harness.h"
#include "ui/BaseUi.h"
#include "ui/BaseUiProxy.h"
#include "ui/MrUi.h"

namespace testing_support {

// The view of a screen, as its class; nullptr before its template arrived or for another class.
template <class V>
V* viewOf(BaseUiProxy* proxy) {
    return proxy && proxy->baseUi ? dynamic_cast<V*>(proxy->baseUi.get()) : nullptr;
}

// Opens T on layer and runs frames until it is shown (its open clip has ended), at most frameCap
// of them; the test fails when it is not by then.
template <class T>
T* openShown(engine::Engine& engine, MrUi& ui, UiLayer layer, int frameCap, Pace pace = Pace::Headless) {
    T* proxy = ui.template open<T>(layer);
    engine::Handle<BaseUiProxy> h(proxy);
    EXPECT_TRUE(runUntil(
        engine, [&h] { return h && h->uiState() == UiState::Resume; }, frameCap, pace))
        << "the screen " << proxy->getUiPath() << " never finished opening";
    return proxy;
}

} // namespace testing_support
