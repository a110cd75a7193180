/*
 * Builds materials from code or from JSON text. The loader registered with Resources hands a
 * file's bytes to parse(), which checks nesting depth, parses, and then walks the keys,
 * overwriting the defaults of a fresh Material. Rejections of bad content go through fail(), whose
 * exception carries the source's name, so a half-filled material never reaches the caller.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/res/ResourceLimits.h"
#include "engine/res/Resources.h"

namespace engine {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("material " + where + ": " + what);
}

// Returns -1 for a character that is not a hex digit, which lets the caller test both halves of a
// byte before combining them.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A colour as [r, g, b(, a)] in 0..1 or as "#rrggbb(aa)"; alpha defaults to 1.
glm::vec4 readColor(const json& value, const std::string& where, const char* key, bool allowAlpha) {
    const std::string expected = std::string("\"") + key + "\" needs " +
                                 (allowAlpha ? "[r, g, b] or [r, g, b, a]" : "[r, g, b]") +
                                 " with numbers from 0 to 1, or \"#rrggbb\"";
    glm::vec4 color(1.0f);
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // On an empty string this wraps to a huge unsigned value; the test below looks at
        // text.empty() first and fails before using it.
        const size_t digits = text.size() - 1;
        if (text.empty() || text[0] != '#' || !(digits == 6 || (allowAlpha && digits == 8))) fail(where, expected);
        // Each pair of digits fills one channel: in "#ff8000" the pair "80" gives 8 * 16 + 0 =
        // 128, so green is 128 / 255, about 0.502. With six digits the loop stops after blue and
        // alpha keeps the 1 it was initialised with.
        for (size_t i = 0; i < digits / 2; ++i) {
            const int hi = hexDigit(text[1 + 2 * i]), lo = hexDigit(text[2 + 2 * i]);
            if (hi < 0 || lo < 0) fail(where, expected);
            color[static_cast<int>(i)] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return color;
    }
    if (!value.is_array() || value.size() < 3 || value.size() > (allowAlpha ? 4u : 3u)) fail(where, expected);
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) fail(where, expected);
        const float c = value[i].get<float>();
        // Written as a negated range so that NaN, for which every comparison is false, is rejected
        // too.
        if (!(c >= 0.0f && c <= 1.0f)) fail(where, expected);
        color[static_cast<int>(i)] = c;
    }
    return color;
}

float readNumber(const json& value, const std::string& where, const char* key, float lo, float hi) {
    // The bounds are inclusive, and the negated test turns away NaN along with values outside
    // them.
    if (!value.is_number() || !(value.get<float>() >= lo && value.get<float>() <= hi))
        fail(where, std::string("\"") + key + "\" needs a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return value.get<float>();
}

} // namespace

std::shared_ptr<Material> Material::colored(const glm::vec4& color, float specular) {
    auto material = std::make_shared<Material>();
    material->color = color;
    material->specular = specular;
    return material;
}

std::shared_ptr<Material> Material::parse(std::string_view text, const std::string& where) {
    // Runs ahead of the parser, so text nested too deeply is refused before a document tree is
    // built from it. An empty result means the depth is acceptable.
    if (std::string deep = ResourceLimits::checkJsonDepth(text, "the file"); !deep.empty()) fail(where, deep);
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // The parser's words say what is wrong and where (a cut-off file, a number out of range).
        fail(where, std::string("not valid JSON: ") + e.what());
    }
    // An array or a bare number is valid JSON too, but has no named keys for the loop below.
    if (!doc.is_object()) fail(where, "needs a JSON object");
    auto material = std::make_shared<Material>();
    // Keys that are absent leave the member defaults of Material in place, so an empty object
    // gives a plain white material.
    for (const auto& [key, value] : doc.items()) {
        if (key == "color") {
            material->color = readColor(value, where, "color", true);
        } else if (key == "texture") {
            // Checks the form of the path; whether an image exists there is not looked at here.
            if (!value.is_string() || !Resources::isValidPath(value.get<std::string>()))
                fail(where, "\"texture\" needs a resource path such as \"img/brick\"");
            material->texture = value.get<std::string>();
        } else if (key == "textureScale") {
            // Any two numbers pass, zero and negative ones included, since no range is applied.
            if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
                fail(where, "\"textureScale\" needs [x, y]");
            material->textureScale = {value[0].get<float>(), value[1].get<float>()};
        } else if (key == "emissive") {
            // Alpha is refused for this key, so the vec3 conversion drops just the default 1.
            material->emissive = glm::vec3(readColor(value, where, "emissive", false));
        } else if (key == "specular") {
            material->specular = readNumber(value, where, "specular", 0.0f, 1.0f);
        } else if (key == "shininess") {
            material->shininess = readNumber(value, where, "shininess", 1.0f, 256.0f);
        } else {
            fail(where, "unknown key \"" + key + "\"");
        }
    }
    return material;
}

void Material::registerResourceType(Resources& resources) {
    resources.registerType<Material>(
        "Material", {".json"},
        [](const Resources::Bytes& bytes, const std::filesystem::path& file) {
            // The view borrows the loaded bytes without copying them, and parse() is done with it
            // on return. Errors name the file without its folder.
            return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                         file.filename().string());
        },
        ResourceLimits::MATERIAL_BYTES);
}

} // namespace engine
