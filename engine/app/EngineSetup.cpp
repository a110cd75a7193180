#include "engine/app/EngineSetup.h"

#include <memory>

#include "engine/app/Engine.h"
#include "engine/app/Input.h"
#include "engine/host/EngineMessages.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/BillboardRenderer.h"
#include "engine/res/ResourceSystem.h"
#include "engine/storage/StorageSystem.h"
#include "engine/text/Catalogue.h"

namespace engine {

// Systems run their frame hooks in the order they were added and are torn down in the reverse
// order, after the scenes; each step below says why it stands where it does.
StandardSystems addStandardSystems(Engine& engine, const EngineSetup& setup) {
    StandardSystems added;
    // The window first: without it a windowed run has nothing to show, so nothing else is worth
    // making; and it goes last at teardown, after every system that holds GL objects.
    if (!engine.headless() && !engine.window() && !engine.openWindow()) return added;
    added.window = engine.window();
    // The resources before every system that registers a resource type with them at install
    // (audio clips, materials, templates, sprite sheets, clips); their beginFrame delivers the
    // finished loads before any other system's hooks of the frame run.
    if (setup.resources)
        added.resources = engine.addSystem(std::make_unique<ResourceSystem>(*setup.resources, setup.loaderThreads));
    // The texts before any template is built: templates name their texts by key.
    if (!setup.language.empty())
        added.catalogue = engine.addSystem(std::make_unique<Catalogue>(setup.resources.value_or(""), setup.language));
    // After the resources: the device registers its clip type with them.
    if (setup.audio) added.audio = engine.addSystem(std::make_unique<AudioDevice>(*setup.audio));
    // The store may fail to open, which stops the run before it starts; its endFrame commits the
    // frame's writes, and no system after it writes to the store at the end of a frame.
    if (setup.dataFolder) {
        auto storage = std::make_unique<StorageSystem>(*setup.dataFolder);
        if (!storage->opened()) return added; // it has said why
        added.storage = engine.addSystem(std::move(storage));
    }
    // The messages' beginFrame hands the host's answers to the game after the finished loads and
    // before the input and the UI take the frame's taps.
    if (setup.messages) added.messages = engine.addSystem(std::make_unique<EngineMessages>());
    // Before the UI: its beginFrame hands on the pointer events the input gathered in its own.
    if (setup.input || setup.ui) added.input = Input::install(engine);
    // Physics only steps (fixedStep), which no other system has: its place among them is free.
    if (setup.physics) added.physics = &PhysicsWorld::install(engine);
    if (setup.render) {
        // After the resources: it registers the material type with them.
        added.renderer = installRenderer(engine, *setup.render);
        // The effects pass right after its Renderer: it is that Renderer's pass, so it is torn
        // down before it and while the window's GL context still stands, and it is there at the
        // warm-up before the first frame, as every other pass. Headless engines draw nothing and
        // get none; their particles, labels and sprites simulate all the same.
        if (!engine.headless()) added.billboards = engine.addSystem(std::make_unique<BillboardRenderer>(*added.renderer));
    }
    // After the 3D renderer, so that the UI draws on top of the scene; after the resources, for
    // its template, sprite sheet and clip types.
    if (setup.ui) added.ui = UiSystem::install(engine, *setup.ui);
    added.ok = true;
    return added;
}

} // namespace engine
