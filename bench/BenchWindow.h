// BenchWindow: the 540 × 960 window the drawing benchmarks measure in, opened under X (xvfb-run
// works) or, with no DISPLAY, SDL's offscreen driver, and swapping without waiting for the
// display's refresh, so a benchmark times the drawing and nothing else.
#pragma once

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"

namespace bench_window {

// The engine with its window open and the systems of setup, or nullptr with the benchmark marked
// skipped.
inline std::unique_ptr<engine::Engine> open(benchmark::State& state, const engine::EngineSetup& setup,
                                            std::optional<uint32_t> seed = std::nullopt) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::EngineConfig config;
    config.windowWidth = 540;
    config.windowHeight = 960;
    config.seed = seed;
    auto engine = std::make_unique<engine::Engine>(config);
    if (!engine::addStandardSystems(*engine, setup).ok) {
        state.SkipWithError("no window (no display and no offscreen video driver)");
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);
    return engine;
}

// The 3D renderer (with its effects pass) and nothing else.
inline engine::EngineSetup rendererOnly() {
    engine::EngineSetup setup = engine::EngineSetup::none();
    setup.render = engine::RenderOptions{};
    return setup;
}

// The UI (with its input) and nothing else.
inline engine::EngineSetup uiOnly() {
    engine::EngineSetup setup = engine::EngineSetup::none();
    setup.ui = engine::UiOptions{};
    return setup;
}

} // namespace bench_window
