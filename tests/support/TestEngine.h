// TestEngine: a headless engine for tests, with a helper to run frames.
#pragma once

#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace testing_support {

class TestEngine : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    TestEngine() : engine(makeConfig()) {}

    static engine::EngineConfig makeConfig() {
        engine::EngineConfig config;
        config.headless = true;
        config.seed = 12345;
        return config;
    }

    // Runs n frames of FRAME seconds each.
    void frames(int n = 1, float dt = FRAME) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }

    engine::World& world() { return engine.world(); }

    engine::Engine engine;
};

} // namespace testing_support
