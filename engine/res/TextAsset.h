// TextAsset: a text resource read whole: any file, with .json, .txt, .txtpb, .xml and .csv
// preferred when several share the name. Model records are text assets that their reader parses.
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
