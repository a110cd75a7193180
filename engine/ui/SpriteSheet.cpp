/*
 * Turns sprite files into sheets and shares them between loads. loadShared() resolves the path,
 * looks in a process-wide table, and on a miss reads the file and has decode() build the sheet by
 * its extension. The table holds weak pointers, so it does not keep a sheet alive by itself. The
 * lock covers the table alone; reading and decoding run outside it, so two threads may build the
 * same sheet and one result is dropped.
 */
#include "engine/ui/SpriteSheet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/res/ImageAsset.h"
#include "engine/res/LoadOptions.h"
#include "engine/res/ResourceLimits.h"
#include "engine/res/SvgHeader.h"
#include "engine/ui/TemplateSources.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string lowerExtension(const fs::path& file) {
    std::string ext = file.extension().string();
    // std::tolower is undefined for most negative values, which a plain char can hold, hence the
    // unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// A wrong shape gives the fallback, but a string among the four elements throws from get().
glm::vec4 vec4Of(const nlohmann::json& j, glm::vec4 fallback) {
    if (!j.is_array() || j.size() != 4) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}

// Decoded sheets by (canonical file, density), while someone holds them.
struct SharedSheets {
    std::mutex mutex;
    std::map<std::pair<std::string, float>, std::weak_ptr<const SpriteSheet>> sheets;
};

SharedSheets& shared() {
    static SharedSheets instance;
    return instance;
}

} // namespace

const Sprite* SpriteSheet::find(std::string_view name) const {
    for (const Sprite& s : _sprites)
        if (s.name == name) return &s;
    return nullptr;
}

std::shared_ptr<const Sprite> SpriteSheet::sprite(const std::shared_ptr<const SpriteSheet>& sheet, std::string_view name) {
    if (!sheet || sheet->_sprites.empty()) return nullptr;
    const Sprite* s = name.empty() ? &sheet->_sprites.front() : sheet->find(name);
    if (!s) return nullptr;
    // The aliasing constructor: the pointer leads to the sprite but counts as an owner of the
    // whole sheet.
    return std::shared_ptr<const Sprite>(sheet, s);
}

std::vector<std::shared_ptr<const Sprite>> SpriteSheet::all(const std::shared_ptr<const SpriteSheet>& sheet) {
    std::vector<std::shared_ptr<const Sprite>> result;
    if (!sheet) return result;
    result.reserve(sheet->_sprites.size());
    for (const Sprite& s : sheet->_sprites) result.emplace_back(sheet, &s);
    return result;
}

void SpriteSheet::adopt() {
    // Runs once the list is complete, as a sprite added later would have no back pointer. The
    // address stays right because sheets cannot be copied.
    for (Sprite& s : _sprites) s.sheet = this;
}

std::shared_ptr<SpriteSheet> SpriteSheet::decode(const std::vector<uint8_t>& bytes, const fs::path& file, std::string path,
                                                 const TemplateSources& sources) {
    auto sheet = std::make_shared<SpriteSheet>();
    sheet->_path = std::move(path);
    const std::string ext = lowerExtension(file);
    const std::string stem = file.stem().string();

    if (ext == ".svg") {
        const SvgHeader header = SvgHeader::read(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        // Within (0, SPRITE_SIZE]: every conversion to whole pixels below is defined.
        const glm::vec2 size = header.size();
        Sprite s;
        s.name = stem;
        s.size = size;
        // "1 2 3 4" becomes left 4, bottom 3, right 2, top 1. No numbers leave the border at zero,
        // while two or three throw.
        if (auto b = SvgHeader::numbersIn(header.value("data-border")); !b.empty()) {
            // Written in CSS order (top, right, bottom, left); kept as left, bottom, right, top.
            if (b.size() == 1)
                s.border = glm::vec4(b[0]);
            else if (b.size() == 4)
                s.border = {b[3], b[2], b[1], b[0]};
            else
                throw std::runtime_error("data-border takes one or four numbers");
        }
        // Unlike the border, a pivot with any other count of numbers is ignored and the centre
        // stays.
        if (auto p = SvgHeader::numbersIn(header.value("data-pivot")); p.size() == 2) s.pivot = {p[0], p[1]};
        const float density = sources.spriteDensity;
        // A density of zero or less means a run without pixels: only the image size is worked out,
        // at one pixel a unit. At density 1.5, a sprite of 100 by 40 units is rasterised at 150 by
        // 60 pixels and its size stays 100 by 40.
        if (density > 0) {
            const glm::vec2 pixels = glm::round(size * density);
            const float side = static_cast<float>(ResourceLimits::IMAGE_SIDE);
            // Written as a negation so that NaN, which fails both comparisons, is refused too,
            // before the casts to int.
            if (!(pixels.x <= side && pixels.y <= side))
                throw std::runtime_error("the SVG sprite would be " + std::to_string(pixels.x) + " by " +
                                         std::to_string(pixels.y) + " pixels, over the limit of " +
                                         std::to_string(ResourceLimits::IMAGE_SIDE));
            LoadOptions options;
            // A very small sprite can round to zero pixels; it still gets one.
            options.width = std::max(1, static_cast<int>(pixels.x));
            options.height = std::max(1, static_cast<int>(pixels.y));
            auto image = ImageAsset::decode(bytes, file, options);
            sheet->_imageSize = {image->width, image->height};
            sheet->_image = std::move(image);
        } else {
            sheet->_imageSize = glm::ivec2(glm::max(glm::round(size), glm::vec2(1.0f)));
        }
        s.rect = {0.0f, 0.0f, sheet->_imageSize.x, sheet->_imageSize.y};
        sheet->_sprites.push_back(std::move(s));
    } else if (ext == ".png") {
        auto image = ImageAsset::decode(bytes, file, {});
        Sprite s;
        s.name = stem;
        s.size = {image->width, image->height};
        s.rect = {0.0f, 0.0f, image->width, image->height};
        sheet->_imageSize = {image->width, image->height};
        sheet->_image = std::move(image);
        sheet->_sprites.push_back(std::move(s));
    } else if (ext == ".atlas") {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Checked on the raw text, so an atlas nested too deeply is refused before the parser
        // builds anything.
        if (std::string deep = ResourceLimits::checkJsonDepth(text, "the atlas"); !deep.empty())
            throw std::runtime_error(deep);
        const nlohmann::json j = nlohmann::json::parse(text);
        const std::string imageName = j.value("image", std::string());
        const fs::path imageFile = sources.sibling(file, imageName);
        if (imageFile.empty()) throw std::runtime_error("atlas image \"" + imageName + "\" not found beside the atlas");
        std::vector<uint8_t> imageBytes;
        std::string error;
        if (!sources.read(imageFile, ResourceLimits::IMAGE_BYTES, imageBytes, error)) throw std::runtime_error(error);
        auto image = ImageAsset::decode(imageBytes, imageFile, {});
        // The floor keeps the division below away from zero and negative divisors. At 2 pixels a
        // unit, a 64 by 32 rectangle has a size of 32 by 16.
        const float pixelsPerUnit = std::max(j.value("pixelsPerUnit", 1.0f), 1e-3f);
        // A missing list, name or rect throws and fails the whole atlas; a rect of the wrong shape
        // becomes all zero. Border and pivot are optional.
        for (const auto& entry : j.at("sprites")) {
            Sprite s;
            s.name = entry.at("name").get<std::string>();
            s.rect = vec4Of(entry.at("rect"), glm::vec4(0.0f));
            s.size = glm::vec2(s.rect.z, s.rect.w) / pixelsPerUnit;
            if (entry.contains("border")) s.border = vec4Of(entry["border"], glm::vec4(0.0f));
            if (entry.contains("pivot") && entry["pivot"].is_array() && entry["pivot"].size() == 2)
                s.pivot = {entry["pivot"][0].get<float>(), entry["pivot"][1].get<float>()};
            sheet->_sprites.push_back(std::move(s));
        }
        // The image is decoded even when its pixels are not kept, since its size is needed here.
        sheet->_imageSize = {image->width, image->height};
        // Headless runs draw nothing: only the rectangles are kept.
        if (sources.spriteDensity > 0) sheet->_image = std::move(image);
    } else {
        throw std::runtime_error("not a sprite file: " + file.filename().string());
    }
    sheet->adopt();
    return sheet;
}

std::shared_ptr<const SpriteSheet> SpriteSheet::loadShared(std::string_view path, const TemplateSources& sources,
                                                           std::string& error) {
    const fs::path file = sources.resolve(path, {".atlas", ".svg", ".png"});
    if (file.empty()) {
        error = "no sprite \"" + std::string(path) + "\"";
        return nullptr;
    }
    // Density is part of the key because an SVG is rasterised to a different pixel size for each
    // one.
    const auto key = std::make_pair(file.string(), sources.spriteDensity);
    SharedSheets& s = shared();
    {
        std::lock_guard lock(s.mutex);
        // lock() gives null once the last owner is gone; the load then goes on as for a new file.
        if (auto it = s.sheets.find(key); it != s.sheets.end())
            if (auto alive = it->second.lock()) return alive;
    }
    std::vector<uint8_t> bytes;
    if (!sources.read(file, ResourceLimits::IMAGE_BYTES, bytes, error)) return nullptr;
    std::shared_ptr<const SpriteSheet> sheet;
    try {
        sheet = decode(bytes, file, std::string(path), sources);
    } catch (const std::exception& e) {
        error = "sprite \"" + std::string(path) + "\": " + e.what();
        return nullptr;
    }
    std::lock_guard lock(s.mutex);
    // Two threads may have decoded it at once: the first one stored wins, so both share it.
    auto& slot = s.sheets[key];
    if (auto alive = slot.lock()) return alive;
    slot = sheet;
    // Sheets no longer held leave expired entries behind, cleared here at each new store. The
    // entry just stored survives, as the local pointer still owns its sheet.
    std::erase_if(s.sheets, [](const auto& entry) { return entry.second.expired(); });
    return sheet;
}

} // namespace engine
