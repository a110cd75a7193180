/*
 * Keeps a queue of smoke effects: the first take fills it from the container, and later calls
 * ignore their container and pop the front, returning an empty handle once it runs out.
 */
#include "gameplay/SmokePool.h"

#include "core/CommonExtension.h"
#include "engine/scene/Node.h"

engine::Handle<engine::ParticleSystem> SmokePool::take(engine::Node* container) {
    if (!_made) {
        _made = true;
        if (container)
            for (engine::ParticleSystem* fx : CommonExtension::CloneInner<engine::ParticleSystem>(container, POOL_SIZE))
                cachedSmokeList.emplace_back(fx);
    }
    if (cachedSmokeList.empty()) return {};
    engine::Handle<engine::ParticleSystem> smoke = cachedSmokeList.front();
    cachedSmokeList.erase(cachedSmokeList.begin());
    return smoke;
}
