// BytesAsset: a binary resource read whole, such as the level configuration "data/proto/LevelMap".
// Any file matches; .bytes, .bin and .pb are preferred when several share the name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/res/LoadOptions.h"

namespace engine {

struct BytesAsset {
    std::vector<uint8_t> bytes;

    // Runs on a loader thread.
    static std::shared_ptr<BytesAsset> decode(const std::vector<uint8_t>& bytes, const std::filesystem::path& file,
                                              const LoadOptions& options);
};

} // namespace engine
