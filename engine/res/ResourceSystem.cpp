/*
 * Looks up the running engine's Resources and hands out its finished loads once per frame.
 */
#include "engine/res/ResourceSystem.h"

#include "engine/app/Engine.h"

namespace engine {

Resources* ResourceSystem::current() {
    Engine* engine = Engine::current();
    ResourceSystem* system = engine ? engine->system<ResourceSystem>() : nullptr;
    return system ? &system->resources() : nullptr;
}

void ResourceSystem::beginFrame() {
    Engine* engine = Engine::current();
    // Must come before pump(), which takes only results already posted and would leave slower
    // loads for a later frame.
    if (engine && engine->headless()) _resources.waitForLoaders();
    _resources.pump();
}

} // namespace engine
