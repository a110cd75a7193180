// SmokePool: the free smoke effects of the level scene, raised where a box first lands. The
// list is made on first use from the children of the smoke container (a scene node holding at
// least one particle effect to copy); an effect taken out is not handed out again until it is
// given back, at the end of the list, so the effect longest free is taken first.
#pragma once

#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Handle.h"

class SmokePool {
public:
    // Effects made at first use.
    static constexpr int POOL_SIZE = 20;

    // Takes the first free effect out of the list; empty when none is free (or container holds
    // none). The handle may read empty when the effect was destroyed meanwhile: it has then
    // left the pool for good.
    engine::Handle<engine::ParticleSystem> take(engine::Node* container);
    // An effect that take handed out is free again.
    void giveBack(engine::Handle<engine::ParticleSystem> smoke) { cachedSmokeList.push_back(std::move(smoke)); }

    // The free effects, longest free first.
    std::vector<engine::Handle<engine::ParticleSystem>> cachedSmokeList;

private:
    bool _made = false;
};
