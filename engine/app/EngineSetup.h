// EngineSetup: the engine's standard set of systems, put together in one place and in the one
// order they work in. The game, its tools (the content validator, the level solver), the tests and
// the benchmarks all describe what they need in an EngineSetup and call addStandardSystems once,
// right after making the Engine; a run that needs less leaves systems out through the setup, never
// by adding the engine's systems by hand. What sits on top (the game's scenes, the host
// application) is added by the caller after it.
//
// The order: the window, resources, texts (Catalogue), audio, store, engine messages, input,
// physics, the renderer and its effects pass, the UI. Systems run their hooks in that order and
// are torn down in the reverse one; EngineSetup.cpp says at each step why it stands there.
//
// By default the setup is the whole set as far as it needs no path: audio, engine messages,
// input, physics, the renderer and the UI. The resources, the texts and the store join when given
// their folder or language. EngineSetup::none() is the empty set, for a run that names the few
// systems it needs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/app/Platform.h"
#include "engine/audio/AudioDevice.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

namespace engine {

class BillboardRenderer;
class Catalogue;
class Engine;
class EngineMessages;
class Input;
class PhysicsWorld;
class ResourceSystem;
class StorageSystem;
class Window;

// A windowed engine gets its window first, unless the caller opened it already.
struct EngineSetup {
    // A ResourceSystem loading from this root (it may be empty: every load then fails); none
    // when unset.
    std::optional<std::filesystem::path> resources;
    // Loader threads of the ResourceSystem (0: loads run on the main thread).
    int loaderThreads = platform::LOADER_THREADS;
    // A Catalogue with the texts of this language, read from the resources root; none when empty.
    std::string language;
    // The sound output; none when unset (an AudioSource then logs that it cannot play).
    std::optional<AudioDeviceConfig> audio = AudioDeviceConfig{};
    // A StorageSystem with its store in this folder; none when unset.
    std::optional<std::filesystem::path> dataFolder;
    bool messages = true;
    bool input = true;
    bool physics = true;
    // The 3D renderer, headless too (cameras then project onto its virtual screen), and in a
    // windowed engine its effects pass (BillboardRenderer); none when unset.
    std::optional<RenderOptions> render = RenderOptions{};
    // The UI; none when unset. It needs the input, which it then gets whatever `input` says.
    std::optional<UiOptions> ui = UiOptions{};

    // No system at all: where a run that needs a few starts, naming each of them.
    static EngineSetup none() {
        return {.audio = std::nullopt,
                .messages = false,
                .input = false,
                .physics = false,
                .render = std::nullopt,
                .ui = std::nullopt};
    }
};

// What addStandardSystems added: nullptr where the setup asked for none.
struct StandardSystems {
    // False when the engine cannot run (the window did not open, or no store could be opened);
    // what went wrong is logged. The systems before the failing one stay added.
    bool ok = false;
    Window* window = nullptr;
    ResourceSystem* resources = nullptr;
    Catalogue* catalogue = nullptr;
    AudioDevice* audio = nullptr;
    StorageSystem* storage = nullptr;
    EngineMessages* messages = nullptr;
    Input* input = nullptr;
    PhysicsWorld* physics = nullptr;
    Renderer* renderer = nullptr;
    BillboardRenderer* billboards = nullptr;
    UiSystem* ui = nullptr;
};

// Adds the systems the setup asks for, in the standard order. Call it once, on a new engine: a
// system a test adds before it (one whose hooks must run first) keeps its place in front.
StandardSystems addStandardSystems(Engine& engine, const EngineSetup& setup = {});

} // namespace engine
