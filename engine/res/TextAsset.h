// TextAsset: a text resource (.json, .txt, .txtpb, .xml, .csv) read whole. Templates, materials
// and model records are text assets that their readers parse.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/res/LoadOptions.h"

namespace engine {

struct TextAsset {
    // The file's bytes, UTF-8, with a leading byte order mark removed.
    std::string text;

    // Runs on a loader thread.
    static std::shared_ptr<TextAsset> decode(const std::vector<uint8_t>& bytes, const std::filesystem::path& file,
                                             const LoadOptions& options);
};

} // namespace engine
