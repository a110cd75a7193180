// TemplateSources: where a template finds the files it names (sprites, animation clips, nested
// templates) while it is decoded on a loader thread: the resources root, with the same rules as
// Resources (paths relative, '/' separated, without extension, confined to the root), and the
// pixel density vector sprites are rasterised at. Safe to use from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TemplateSources {
    // The resources root (made absolute and canonical by the constructor).
    std::filesystem::path root;
    // Image pixels per canvas unit for vector sprites; 0 reads their sizes only and rasterises
    // nothing (headless runs draw nothing).
    float spriteDensity = 1.0f;

    TemplateSources() = default;
    TemplateSources(const std::filesystem::path& root, float spriteDensity);

    // The canonical file that a resource path stands for with the first extension that exists
    // (".svg", with the dot); empty when the path is refused, leaves the root or matches nothing.
    std::filesystem::path resolve(std::string_view path, std::initializer_list<std::string_view> extensions) const;
    // A file's resource path: relative to the root, '/' separated, without its extension.
    std::string resourcePathOf(const std::filesystem::path& file) const;
    // A file inside the root next to another one (an atlas's image); empty when name is not a
    // plain file name or the file leaves the root.
    std::filesystem::path sibling(const std::filesystem::path& file, std::string_view name) const;
    // Whether a canonical file lies inside the root.
    bool inside(const std::filesystem::path& canonical) const;

    // Reads a whole file of at most maxBytes (ResourceLimits); false, with the reason naming the
    // file (relative to the root) in error, when it cannot or is larger.
    bool read(const std::filesystem::path& file, uint64_t maxBytes, std::vector<uint8_t>& bytes, std::string& error) const;
    // How messages name a file: relative to the root when it lies there ("ui/UiGame.json").
    std::string shown(const std::filesystem::path& file) const;
};

} // namespace engine
