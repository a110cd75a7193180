#include "app/Game.h"

#include <SDL.h>

#include <cstdio>
#include <iostream>
#include <sstream>

#include "app/Autoplay.h"
#include "app/BackKey.h"
#include "app/Demo.h"
#include "app/FullscreenKey.h"
#include "app/GameContentValidator.h"
#include "app/LevelSolver.h"
#include "app/MenuFocus.h"
#include "app/Sandbox.h"
#include "app/ScriptDriver.h"
#include "app/WindowSettings.h"
#include "core/Launcher.h"
#include "core/MrEvent.h"
#include "data/LevelMapExtension.h"
#include "data/MrData.h"
#include "data/ParCheck.h"
#include "engine/scene/Node.h"
#include "host/DesktopHost.h"
#include "screens/ScreenTypes.h"
#include "ui/AdOverlay.h"
#include "ui/MrUi.h"
#include "ui/UiRootBuilder.h"
#include "ui/proxies/UiIndexProxy.h"
#include "ui/proxies/UiToastProxy.h"
#include "engine/app/Engine.h"
#include "engine/app/EngineSetup.h"
#include "engine/app/Input.h"
#include "engine/app/Platform.h"
#include "engine/app/UserFile.h"
#include "engine/app/UserFolders.h"
#include "engine/app/Window.h"
#include "engine/log/Log.h"
#include "engine/res/ImageAsset.h"
#include "engine/res/ResourceLimits.h"
#include "engine/res/Resources.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/time/Time.h"
#include "engine/text/Catalogue.h"
#include "gameplay/LevelSceneBuilder.h"

namespace {

std::filesystem::path dataFolder(const CommandLine& cl) {
    return cl.dataDir.empty() ? engine::KeyValueStore::defaultDataFolder() : std::filesystem::path(cl.dataDir);
}

std::filesystem::path resourcesRoot(const CommandLine& cl) {
    if (!cl.resourcesDir.empty()) return cl.resourcesDir;
    // The page's resources are packed beside it and appear at a fixed folder.
    if constexpr (engine::platform::BROWSER) return engine::platform::WEB_RESOURCES;
    // VH_INSTALLED_RESOURCES is where the install puts them, relative to the installed program.
    std::filesystem::path root = engine::Resources::findDefaultRoot({}, VH_INSTALLED_RESOURCES);
    if (root.empty())
        engine::Log::error("resources: no resources folder beside the program nor at " VH_INSTALLED_RESOURCES
                           " from it; use --resources DIR");
    else
        engine::Log::info("resources from " + root.string());
    return root;
}

// The language of the texts: the one asked for when the game has it, else the first of the
// system's preferred languages it has, else English. Start-up then takes the one chosen in the
// settings, when the player chose one and --lang did not.
std::string chooseLanguage(const CommandLine& cl, const std::filesystem::path& root) {
    const std::vector<std::string> available = engine::Catalogue::languages(root);
    if (!cl.language.empty()) {
        const std::string chosen = engine::Catalogue::match(cl.language, available);
        if (chosen.empty()) {
            std::string list;
            for (const std::string& code : available) list += (list.empty() ? "" : ", ") + code;
            engine::Log::warning("--lang " + cl.language + ": the game has no texts in it (it has " + list +
                                 "); English is used");
            return engine::Catalogue::FALLBACK;
        }
        engine::Log::info("texts in " + chosen + " (--lang " + cl.language + ")");
        return chosen;
    }
    const std::string chosen = engine::Catalogue::choose(engine::Catalogue::systemLocales(), available);
    engine::Log::info("texts in " + chosen + " (from the system's preferred languages)");
    return chosen;
}

// The window's icon: the same picture as the installed desktop icon, rasterised at a size window
// managers scale down well. The game runs on without it.
void setWindowIcon(engine::Window& window, const std::filesystem::path& root) {
    if (root.empty()) return;
    const std::filesystem::path file = root / "img/icon.svg";
    engine::Resources::Bytes bytes;
    std::string error;
    if (!engine::Resources::readFile(file, engine::ResourceLimits::IMAGE_BYTES, bytes, error)) {
        engine::Log::warning("window: no icon: " + file.string() + ": " + error);
        return;
    }
    try {
        window.setIcon(*engine::ImageAsset::decode(bytes, file, engine::LoadOptions{128, 128}));
    } catch (const std::exception& e) {
        engine::Log::warning("window: no icon: " + file.string() + ": " + e.what());
    }
}

// The first scene: the start-up component and the UI manager with its layers, mask and camera.
// host is the desktop host, or nullptr when the game runs without one.
void buildStartScene(DesktopHost* host) {
    engine::World::current()->createNode("Launcher")->addComponent<Launcher>();
    UiRoot ui = UiRootBuilder::build();
    MenuFocus::install();
    if (host && ui.adOverlay)
        ui.adOverlay->setSource([host] {
            return AdOverlay::Ad{host->isShowingAd(), host->secondsLeft(), host->showingPlacement()};
        });
}

// What start-up does once the engine runs: load the game data, then open the first screens.
// languageGiven: --lang chose the language, over the one saved from the settings.
void setUpStartUp(bool languageGiven) {
    Launcher::StartUp steps;
    steps.loadGameData = [] { return MrData::GetInstance()->loadData(); };
    steps.openIndex = [languageGiven] {
        MrData* data = MrData::GetInstance();
        if (!data->loadError().empty()) {
            // Bad content is not something the player can fix: say what is wrong and stop,
            // rather than sit on an empty screen.
            engine::Log::error("the game data could not be loaded: " + data->loadError());
            engine::Engine::current()->quit(1);
            return;
        }
        // A level won in the last run whose result screen was still up when the run ended
        // (quit, killed or crashed) stays won: its plain reward is paid and the next level is
        // current, as a phone game keeps it when the app is closed.
        data->payWonLevel();
        // The program starts in the foreground: count the time away since the last run, as a
        // phone does when the app comes back.
        data->onApplicationFocus(true);
        // The language chosen in the settings, before the first screen names its texts.
        if (engine::Catalogue* catalogue = engine::Catalogue::current(); catalogue && !languageGiven)
            if (const std::string saved = data->language(); !saved.empty() && catalogue->setLanguage(saved))
                engine::Log::info("texts in " + catalogue->language() + " (chosen in the settings)");
        MrUi::GetInstance()->open<UiIndexProxy>(UiLayer::Normal);
    };
    steps.openToast = [] {
        if (MrData::GetInstance()->loadError().empty()) MrUi::GetInstance()->open<UiToastProxy>(UiLayer::SystemAlert);
    };
    Launcher::setStartUp(std::move(steps));
}

// One JSON line per dispatch: frame, game time and channel key, in the order they happened.
void startTrace(std::FILE* file) {
    MrEvent::setDispatchObserver([file](const std::string& key) {
        std::fprintf(file, "{\"frame\":%lld,\"time\":%.4f,\"key\":%s}\n", static_cast<long long>(engine::Time::frameCount()),
                     engine::Time::time(), jsonString(key).c_str());
    });
}

// The levels held to the par table of the difficulty report: warnings only, but a table that
// cannot be read is an error, since the check asked for did not happen.
int checkParFile(const std::filesystem::path& root, const std::string& parFile) {
    const engine::UserFileRead table = engine::UserFile::read(parFile, 1 << 20);
    std::vector<ParEntry> entries;
    std::string error = table.error;
    std::istringstream in(table.text);
    if (error.empty()) readParTable(in, entries, error);
    const engine::UserFileRead bytes = engine::UserFile::read((root / "data/proto/LevelMap.bytes").string(), 64 << 20);
    LevelMap map;
    if (error.empty() && (!bytes.error.empty() ||
                          !parseLevelMap({reinterpret_cast<const uint8_t*>(bytes.text.data()), bytes.text.size()}, map)))
        error = "the level configuration cannot be read to check it";
    if (!error.empty()) {
        std::cout << "error: par table " << parFile << ": " << error << "\n";
        return 1;
    }
    const int warnings = checkPar(map, entries, std::cout);
    std::cout << "par table " << parFile << ": " << warnings << " warning" << (warnings == 1 ? "" : "s") << "\n";
    return 0;
}

} // namespace

int runGame(const CommandLine& cl) {
    if (cl.validate) {
        std::filesystem::path root = resourcesRoot(cl);
        int errors = validateGameContent(root, std::cout);
        if (!cl.parFile.empty()) errors += checkParFile(root, cl.parFile);
        return errors == 0 ? 0 : 1;
    }
    if (cl.solve > 0) return runSolve(cl, resourcesRoot(cl), std::cout);

    engine::EngineConfig config;
    config.headless = cl.headless;
    config.frames = cl.frames;
    config.seed = cl.seed;
    // The window as the player left it, unless the command line says otherwise. Runs driven by a
    // script, the bot, a frame limit or a screenshot neither read nor write it: they come out the
    // same on every machine, and leave the player's window alone.
    const bool automated = cl.frames >= 0 || !cl.scriptFile.empty() || cl.autoplay > 0 || !cl.screenshotPath.empty() ||
                           cl.sandbox || !cl.demo.empty();
    const bool windowGiven = cl.windowWidth > 0 && cl.windowHeight > 0;
    // The page fits the browser's window each time: there is no window to remember.
    const bool remember = !engine::platform::BROWSER && !cl.headless && !automated && !windowGiven && !cl.fullscreen;
    const std::filesystem::path configFolder = engine::UserFolders::config();
    WindowSettings saved;
    if (!cl.headless && !automated && !windowGiven) saved = WindowSettings::load(configFolder);
    if (automated && !windowGiven) {
        config.windowWidth = 540;
        config.windowHeight = 960;
    } else {
        config.windowWidth = windowGiven ? cl.windowWidth : saved.width;
        config.windowHeight = windowGiven ? cl.windowHeight : saved.height;
    }
    config.fullscreen = cl.fullscreen || saved.fullscreen;
    // The remembered size may come from a larger display; a size the player asks for is kept,
    // and so is the fixed one of the automated runs.
    config.shrinkWindowToFit = !windowGiven && !automated && saved.hasSize();
    config.frameLogPath = cl.frameLogFile;
    config.frameSummary = cl.frameSummary;

    // On the heap: in the browser the engine outlives this call (below).
    auto running = std::make_unique<engine::Engine>(config);
    engine::Engine& engine = *running;
    // Asked for a record that cannot be written: say so now rather than measure for nothing.
    if (!cl.frameLogFile.empty() && !engine.frameLog()->writing()) return 1;
    const std::filesystem::path root = resourcesRoot(cl);
    engine::EngineSetup setup;
    setup.resources = root;
    setup.language = chooseLanguage(cl, root);
    engine::Log::info("data folder " + dataFolder(cl).string());
    setup.dataFolder = dataFolder(cl);
    // Headless too: the cameras then project onto the virtual screen.
    setup.render->virtualScreenWidth = cl.screenWidth;
    setup.render->virtualScreenHeight = cl.screenHeight;
    setup.render->screenshotPath = cl.screenshotPath;
    setup.render->screenshotAfter = cl.screenshotAfter;
    if (!engine::addStandardSystems(engine, setup).ok) return 1; // it has said why
    if (engine.window()) {
        setWindowIcon(*engine.window(), root);
        // A connected game controller rumbles for the host's vibration.
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // The level scene "level", which the title screen loads.
    LevelSceneBuilder::install(engine);
    // Without a host every advertisement fails and every query answers false, as on a device
    // whose application offers none.
    DesktopHost* host = nullptr;
    if (!cl.noHost)
        host = DesktopHost::install(engine, dataFolder(cl),
                                    cl.hostFile.empty() ? std::nullopt : std::optional<std::filesystem::path>(cl.hostFile),
                                    engine::UserFolders::config());

    // Screen views must be known before the first template loads: loader threads read the registry.
    registerScreenTypes();
    if (cl.sandbox)
        setUpSandbox(cl.level);
    else
        setUpStartUp(!cl.language.empty());
    std::vector<ScriptCommand> commands;
    if (!cl.scriptFile.empty()) {
        const engine::UserFileRead file = engine::UserFile::read(cl.scriptFile, ScriptDriver::MAX_SCRIPT_BYTES);
        if (!file.error.empty()) {
            engine::Log::error("cannot read the script " + cl.scriptFile + ": " + file.error);
            return 2;
        }
        std::istringstream in(file.text);
        ScriptParse script = parseScript(in);
        if (!script.error.empty()) {
            engine::Log::error(cl.scriptFile + ": " + script.error);
            return 2;
        }
        commands = std::move(script.commands);
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, std::fclose);
    if (!cl.traceFile.empty()) {
        trace.reset(std::fopen(cl.traceFile.c_str(), "w"));
        if (!trace) {
            engine::Log::error("cannot write the trace to " + cl.traceFile);
            return 1;
        }
        startTrace(trace.get());
    }
    engine.world().registerScene("start", [host](engine::Scene&) { buildStartScene(host); });
    if (!cl.demo.empty()) {
        registerDemoScenes(engine.world());
        engine.world().loadSceneNow(demoSceneName(cl.demo));
    } else {
        engine.world().loadSceneNow("start");
    }
    if (cl.sandbox || !cl.demo.empty()) {
        // The tools have nothing to go back to: Escape leaves them at once.
        engine.addEventListener([&engine](const SDL_Event& event) {
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) engine.quit(0);
        });
    } else {
        BackKey::install();
    }
    FullscreenKey::install();
    if (!cl.scriptFile.empty()) ScriptDriver::start(std::move(commands), std::cout);
    if (cl.autoplay > 0) Autoplay::start(cl.autoplay, std::cout);
    int status = engine.run();
    if (engine::platform::BROWSER && engine.window()) {
        // The page runs the engine's frames from now on (Engine::run), until it closes: it keeps
        // the engine, and the trace being written.
        static_cast<void>(running.release());
        static_cast<void>(trace.release());
        return status;
    }
    if (remember && engine.window()) {
        const glm::ivec2 size = engine.window()->windowedSize();
        WindowSettings left{size.x, size.y, engine.window()->fullscreen()};
        if (left != saved) left.save(configFolder);
    }
    MrEvent::setDispatchObserver({});
    return status;
}
