#include "engine/res/TextAsset.h"

#include <string_view>

namespace engine {

std::shared_ptr<TextAsset> TextAsset::decode(const std::vector<uint8_t>& bytes, const std::filesystem::path&,
                                             const LoadOptions&) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Editors on some systems write a byte order mark; no reader of ours expects one.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom)) text.remove_prefix(bom.size());
    auto asset = std::make_shared<TextAsset>();
    asset->text.assign(text);
    return asset;
}

} // namespace engine
