// TestEngine: a headless engine for tests, with the harness's frame runs and taps on it. It starts
// with no system; a fixture adds the ones it needs through addSystems.
#pragma once

#include <gtest/gtest.h>

#include <glm/vec2.hpp>

#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/app/Input.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "support/Harness.h"

namespace testing_support {

class TestEngine : public ::testing::Test {
protected:
    static constexpr float FRAME = FRAME_SECONDS;
    // The frames a run until a condition takes at most unless it says otherwise: 50 s of game
    // time, far more than any load or screen clip here needs.
    static constexpr int FRAME_CAP = 3000;

    TestEngine() : engine(makeConfig()) {}

    static engine::EngineConfig makeConfig() {
        engine::EngineConfig config;
        config.headless = true;
        config.seed = 12345;
        return config;
    }

    // Adds the engine's systems the fixture needs (EngineSetup.h), once, before the test runs;
    // the test fails when they cannot all be added.
    engine::StandardSystems addSystems(const engine::EngineSetup& setup) {
        engine::StandardSystems added = engine::addStandardSystems(engine, setup);
        EXPECT_TRUE(added.ok) << "the engine's systems could not all be added";
        return added;
    }

    // Runs n frames of FRAME seconds each.
    void frames(int n = 1, float dt = FRAME) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }

    // Runs frames until done() holds, at most frameCap of them; true when it held.
    template <class F>
    bool runUntil(F&& done, int frameCap = FRAME_CAP) {
        return testing_support::runUntil(engine, done, frameCap);
    }

    // Taps a screen point (pixels, origin bottom-left) and runs the frame that takes it; needs
    // the input installed.
    void tap(glm::vec2 at) {
        if (!engine::Input::current()) {
            ADD_FAILURE() << "a tap needs the input: install it in the fixture";
            return;
        }
        tapAt(engine, at);
    }

    // The screen point of a UI node's centre.
    static glm::vec2 centreOf(const engine::Node* node) { return testing_support::centreOf(node); }

    engine::World& world() { return engine.world(); }

    engine::Engine engine;
};

} // namespace testing_support
