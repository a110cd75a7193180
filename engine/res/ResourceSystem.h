// ResourceSystem: puts the resource loader into the frame. It owns the Resources of the running
// engine and completes finished loads at the start of every frame (frame step 1), so game code
// sees them on the main thread in a later frame than the request.
#pragma once

#include <filesystem>

#include "engine/app/EngineSystem.h"
#include "engine/res/Resources.h"

namespace engine {

class ResourceSystem : public EngineSystem {
public:
    explicit ResourceSystem(std::filesystem::path root, int loaderThreads = platform::LOADER_THREADS)
        : _resources(std::move(root), loaderThreads) {}

    // The resources of the running engine, or nullptr when it has no ResourceSystem.
    static Resources* current();

    Resources& resources() { return _resources; }
    // Headless, every load completes exactly one frame after its request, however slow the
    // disk: runs (tests, bots, the driver) then repeat frame for frame.
    void beginFrame() override;

private:
    Resources _resources;
};

} // namespace engine
