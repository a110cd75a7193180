/*
 * Copies the file's bytes unchanged into a new asset; path and options have no effect here.
 */
#include "engine/res/BytesAsset.h"

namespace engine {

std::shared_ptr<BytesAsset> BytesAsset::decode(const std::vector<uint8_t>& bytes, const std::filesystem::path&,
                                               const LoadOptions&) {
    auto asset = std::make_shared<BytesAsset>();
    asset->bytes = bytes;
    return asset;
}

} // namespace engine
