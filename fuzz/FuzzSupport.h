// FuzzSupport: what the fuzz targets that run the player data's load share: a temporary folder
// made once per process, and frames run until a load routine has ended.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/app/Engine.h"
#include "engine/routine/Routine.h"

namespace fuzz_support {

// Runs frames until the load has ended, or for at most 30 s of real time: the files are read on
// a loader thread, which a busy machine may keep waiting.
inline void runUntilLoaded(engine::Engine& engine, const engine::RoutineHandle& loading) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!loading.isDone() && std::chrono::steady_clock::now() < deadline) {
        engine.frame(1.0f / 60.0f);
        std::this_thread::yield();
    }
}

// A new folder named name-XXXXXX under $TMPDIR; a fuzz run cannot go on without it.
inline std::filesystem::path makeTempFolder(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

} // namespace fuzz_support
