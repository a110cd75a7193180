#include "engine/res/ResourceSystem.h"

#include "engine/app/Engine.h"

namespace engine {

Resources* ResourceSystem::current() {
    Engine* engine = Engine::current();
    ResourceSystem* system = engine ? engine->system<ResourceSystem>() : nullptr;
    return system ? &system->resources() : nullptr;
}

} // namespace engine
