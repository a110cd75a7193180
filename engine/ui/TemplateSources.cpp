/*
 * Turns the resource paths a template names into files below one root folder, and files back into
 * resource paths. The constructor brings the root to canonical form; resolve() and sibling() do
 * the same to a candidate, which follows symbolic links and removes "..", and only then let
 * inside() compare the two. An empty path is their answer to a refusal.
 */
#include "engine/ui/TemplateSources.h"

#include "engine/res/Resources.h"

namespace engine {
namespace fs = std::filesystem;

TemplateSources::TemplateSources(const fs::path& rootFolder, float density) : spriteDensity(density) {
    std::error_code ec;
    fs::path absolute = fs::absolute(rootFolder, ec);
    if (ec) absolute = rootFolder;
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    root = ec ? absolute.lexically_normal() : canonical;
}

bool TemplateSources::inside(const fs::path& canonical) const {
    auto r = root.begin();
    auto it = canonical.begin();
    for (; r != root.end(); ++r, ++it) {
        // A root with a trailing separator ends in an empty component, which no file path would
        // match.
        if (r->empty() && std::next(r) == root.end()) break;
        // Comparing whole components keeps /data/res2/a.png out of the root /data/res, where a
        // string prefix would let it in.
        if (it == canonical.end() || *it != *r) return false;
    }
    return it != canonical.end();
}

fs::path TemplateSources::resolve(std::string_view path, std::initializer_list<std::string_view> extensions) const {
    if (!Resources::isValidPath(path) || root.empty()) return {};
    const fs::path base = root / fs::path(std::string(path));
    for (std::string_view ext : extensions) {
        fs::path file = base;
        // Appends without a separator and keeps dots in the name: "icon.v2" becomes "icon.v2.svg".
        file += std::string(ext);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        fs::path canonical = fs::canonical(file, ec);
        // The first existing file decides: if it leads out of the root, later extensions are not
        // tried.
        if (ec || !inside(canonical)) return {};
        return canonical;
    }
    return {};
}

std::string TemplateSources::resourcePathOf(const fs::path& file) const {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(file, ec);
    fs::path relative = (ec ? file : canonical).lexically_relative(root);
    // No relative path exists when, for instance, the root is empty; the bare file name stands in.
    if (relative.empty()) relative = file.filename();
    relative.replace_extension();
    return relative.generic_string();
}

fs::path TemplateSources::sibling(const fs::path& file, std::string_view name) const {
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name == "." || name == "..")
        return {};
    std::error_code ec;
    // canonical() fails on a missing file, so the result also proves that the sibling exists.
    fs::path canonical = fs::canonical(file.parent_path() / fs::path(std::string(name)), ec);
    if (ec || !inside(canonical)) return {};
    return canonical;
}

bool TemplateSources::read(const fs::path& file, uint64_t maxBytes, std::vector<uint8_t>& bytes, std::string& error) const {
    std::string why;
    if (Resources::readFile(file, maxBytes, bytes, why)) return true;
    error = shown(file) + ": " + why;
    return false;
}

std::string TemplateSources::shown(const fs::path& file) const { return Resources::shownPath(root, file); }

} // namespace engine
