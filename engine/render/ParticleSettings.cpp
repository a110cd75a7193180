/*
 * Turns JSON text into a ParticleSettings and evaluates its two curves over a particle's life.
 * parse() starts from a default object and walks the keys of the document, handing each value to a
 * small reader that checks kind and range before anything is stored. The readers share one way
 * out, fail(), which throws, so a caller gets either a fully checked object or an exception.
 * sizeAt() and colorAt() rely on the key order that readKeys() enforces, and
 * registerResourceType() makes parse() the decoder for the resource type.
 */
#include "engine/render/ParticleSettings.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/res/ResourceLimits.h"
#include "engine/res/Resources.h"

namespace engine {
namespace {

using nlohmann::json;

// Being noreturn lets the readers use a value straight after its check, and lets readChoice() end
// without a return.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("particle settings " + where + ": " + what);
}

std::string quoted(const std::string& key) { return "\"" + key + "\""; }

// Returns -1 for anything that is not a hex digit, so callers must test the sign before combining
// two digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A colour as [r, g, b(, a)] in 0..1 or as "#rrggbb(aa)"; alpha defaults to 1.
glm::vec4 readColor(const json& value, const std::string& where, const std::string& key) {
    const std::string expected = quoted(key) + " needs colours as [r, g, b(, a)] from 0 to 1 or \"#rrggbb(aa)\"";
    // Starting from all ones is what gives a three-part colour its alpha of 1: the loops below
    // write just the components that are present.
    glm::vec4 color(1.0f);
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // 7 characters are '#' and three pairs, 9 are '#' and four; the short "#rgb" form is
        // refused.
        if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) fail(where, expected);
        // Pair i sits at characters 1 + 2i and 2 + 2i, so in "#ffcc33" the blue pair (i = 2) is
        // characters 5 and 6.
        for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
            const int hi = hexDigit(text[1 + 2 * i]), lo = hexDigit(text[2 + 2 * i]);
            if (hi < 0 || lo < 0) fail(where, expected);
            // Dividing by 255 maps the full byte range onto 0..1: "ff" is 15 * 16 + 15 = 255,
            // giving 1, and "cc" is 204, giving 0.8.
            color[static_cast<int>(i)] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return color;
    }
    if (!value.is_array() || value.size() < 3 || value.size() > 4) fail(where, expected);
    for (size_t i = 0; i < value.size(); ++i) {
        // is_number() comes first so that a string never reaches get<float>(), which would throw
        // the library's own error without naming the key. The range is tested on the float, the
        // same value that is stored.
        if (!value[i].is_number() || !(value[i].get<float>() >= 0.0f && value[i].get<float>() <= 1.0f))
            fail(where, expected);
        color[static_cast<int>(i)] = value[i].get<float>();
    }
    return color;
}

// Both limits are inclusive. The comparison is written as "not inside" rather than "outside", so a
// NaN would be refused as well.
float readNumber(const json& value, const std::string& where, const std::string& key, float lo, float hi) {
    if (!value.is_number() || !(value.get<float>() >= lo && value.get<float>() <= hi))
        fail(where, quoted(key) + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return value.get<float>();
}

bool readBool(const json& value, const std::string& where, const std::string& key) {
    if (!value.is_boolean()) fail(where, quoted(key) + " needs true or false");
    return value.get<bool>();
}

// A number n (the range [n, n]) or [min, max].
ParticleSettings::Range readRange(const json& value, const std::string& where, const std::string& key, float lo, float hi) {
    // A plain 2 becomes {2, 2}, for which Range::pick() gives 2 whatever the random unit is.
    if (value.is_number()) {
        const float v = readNumber(value, where, key, lo, hi);
        return {v, v};
    }
    if (!value.is_array() || value.size() != 2) fail(where, quoted(key) + " needs a number or [min, max]");
    const float a = readNumber(value[0], where, key, lo, hi), b = readNumber(value[1], where, key, lo, hi);
    // Equal ends are accepted; they mean a fixed value, like the plain number form.
    if (a > b) fail(where, quoted(key) + " needs min <= max");
    return {a, b};
}

// One of the names, as the index of the name.
int readChoice(const json& value, const std::string& where, const std::string& key,
               std::initializer_list<const char*> names) {
    // The list of accepted names grows while searching, so when no name has matched it is complete
    // for the error message. A value that is not a string matches nothing and ends there too.
    std::string list;
    int index = 0;
    for (const char* name : names) {
        if (value.is_string() && value.get<std::string>() == name) return index;
        list += (index ? ", \"" : "\"") + std::string(name) + "\"";
        ++index;
    }
    fail(where, quoted(key) + " needs one of " + list);
}

// Reads the [time, value] pairs common to both curves; readValue fills in the part that differs
// between key types. An empty list is accepted and leaves the curve at its constant default.
template <class Key, class ReadValue>
std::vector<Key> readKeys(const json& value, const std::string& where, const std::string& key, ReadValue readValue) {
    const std::string expected = quoted(key) + " needs a list of [life fraction 0..1, value] keys in time order";
    if (!value.is_array()) fail(where, expected);
    std::vector<Key> keys;
    for (const json& item : value) {
        if (!item.is_array() || item.size() != 2) fail(where, expected);
        Key k;
        k.time = readNumber(item[0], where, key, 0.0f, 1.0f);
        // The curve lookups search forward and need ascending times. Equal times pass, which
        // allows a sudden step in a curve.
        if (!keys.empty() && k.time < keys.back().time) fail(where, expected);
        readValue(item[1], k);
        keys.push_back(k);
    }
    return keys;
}

} // namespace

// Finds the first key at or after t and blends from the key before it. With keys [0, 0.5] and [1,
// 1.5], t = 0.25 gives 0.5 + 1 * 0.25 = 0.75.
float ParticleSettings::sizeAt(float t) const {
    if (sizeOverLife.empty()) return 1.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    // Past this line t lies after the first key, so the loop can start at 1 and a previous key
    // exists.
    if (t <= sizeOverLife.front().time) return sizeOverLife.front().value;
    for (size_t i = 1; i < sizeOverLife.size(); ++i) {
        const SizeKey& b = sizeOverLife[i];
        if (t <= b.time) {
            const SizeKey& a = sizeOverLife[i - 1];
            const float span = b.time - a.time;
            // For two keys at 0.5 with values 1 and 2, t = 0.5 stops at the first and gives 1,
            // while a slightly larger t blends onward from 2.
            return span > 0.0f ? a.value + (b.value - a.value) * (t - a.time) / span : b.value;
        }
    }
    return sizeOverLife.back().value;
}

// Same search as sizeAt(), blending all four channels, alpha included. Between [0, "#ffffff00"]
// and [0.2, "#ffffffcc"], t = 0.1 is halfway and gives alpha 0.4.
glm::vec4 ParticleSettings::colorAt(float t) const {
    if (colorOverLife.empty()) return glm::vec4(1.0f);
    t = std::clamp(t, 0.0f, 1.0f);
    if (t <= colorOverLife.front().time) return colorOverLife.front().color;
    for (size_t i = 1; i < colorOverLife.size(); ++i) {
        const ColorKey& b = colorOverLife[i];
        if (t <= b.time) {
            const ColorKey& a = colorOverLife[i - 1];
            const float span = b.time - a.time;
            return span > 0.0f ? glm::mix(a.color, b.color, (t - a.time) / span) : b.color;
        }
    }
    // Reached when t is later than the last key, as with a curve whose keys stop at 0.6.
    return colorOverLife.back().color;
}

std::shared_ptr<ParticleSettings> ParticleSettings::parse(std::string_view text, const std::string& where) {
    // Nesting is checked on the raw text, before a document is built from it; a non-empty result
    // is the complaint to report.
    if (std::string deep = ResourceLimits::checkJsonDepth(text, "the file"); !deep.empty()) fail(where, deep);
    json doc;
    try {
        // json::exception does not derive from std::runtime_error, so it is rethrown through
        // fail() to keep the one error type that callers are promised.
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // The parser's words say what is wrong and where (a cut-off file, a number out of range).
        fail(where, std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) fail(where, "needs a JSON object");
    // Upper limit for values with no natural maximum; it also keeps infinities out of the
    // settings.
    constexpr float BIG = 1e6f;
    // Keys absent from the document keep the member defaults of this object.
    auto s = std::make_shared<ParticleSettings>();
    for (const auto& [key, value] : doc.items()) {
        if (key == "duration") {
            // The lower limit is above zero, so a parsed cycle always has some length.
            s->duration = readNumber(value, where, key, 0.01f, BIG);
        } else if (key == "looping") {
            s->looping = readBool(value, where, key);
        } else if (key == "playOnEnable") {
            s->playOnEnable = readBool(value, where, key);
        } else if (key == "startLifetime") {
            s->startLifetime = readRange(value, where, key, 0.0f, BIG);
        } else if (key == "startLifetimeMultiplier") {
            s->startLifetimeMultiplier = readNumber(value, where, key, 0.0f, BIG);
        } else if (key == "startSpeed") {
            s->startSpeed = readRange(value, where, key, -BIG, BIG);
        } else if (key == "startSize") {
            s->startSize = readRange(value, where, key, 0.0f, BIG);
        } else if (key == "startRotation") {
            s->startRotation = readRange(value, where, key, -BIG, BIG);
        } else if (key == "rotationSpeed") {
            s->rotationSpeed = readRange(value, where, key, -BIG, BIG);
        } else if (key == "startColor") {
            // The default holds one white entry; left in place, it would be among the colours to
            // pick from.
            s->startColors.clear();
            // One colour, or a list of colours to pick from.
            const bool single = value.is_string() || (value.is_array() && !value.empty() && value[0].is_number());
            // The first element decides: [1, 0.8, 0.2] begins with a number and is one colour,
            // ["#ffffff", [1, 0.8, 0.2]] does not and is a list.
            if (single) {
                s->startColors.push_back(readColor(value, where, key));
            } else {
                // Refusing an empty list means a parsed object has at least one start colour.
                if (!value.is_array() || value.empty()) fail(where, quoted(key) + " needs a colour or a list of colours");
                for (const json& c : value) s->startColors.push_back(readColor(c, where, key));
            }
        } else if (key == "sizeOverLife") {
            // key is captured by an init-capture: clang 14 cannot capture a structured binding.
            s->sizeOverLife = readKeys<SizeKey>(value, where, key, [&, &key = key](const json& v, SizeKey& k) {
                k.value = readNumber(v, where, key, 0.0f, BIG);
            });
        } else if (key == "colorOverLife") {
            s->colorOverLife = readKeys<ColorKey>(
                value, where, key, [&, &key = key](const json& v, ColorKey& k) { k.color = readColor(v, where, key); });
        } else if (key == "gravityModifier") {
            s->gravityModifier = readNumber(value, where, key, -BIG, BIG);
        } else if (key == "drag") {
            s->drag = readNumber(value, where, key, 0.0f, BIG);
        } else if (key == "rateOverTime") {
            s->rateOverTime = readNumber(value, where, key, 0.0f, BIG);
        } else if (key == "bursts") {
            const std::string expected = quoted(key) + " needs a list of [seconds, count], counts from 0 to " +
                                         std::to_string(ResourceLimits::PARTICLES);
            if (!value.is_array()) fail(where, expected);
            for (const json& b : value) {
                // Read as 64 bits first: a count past int would wrap, and each one is a loop step.
                if (!b.is_array() || b.size() != 2 || !b[1].is_number_integer() || b[1].get<int64_t>() < 0 ||
                    b[1].get<int64_t>() > ResourceLimits::PARTICLES)
                    fail(where, expected);
                // The count is known to fit an int by now. Bursts stay in file order, and their
                // times are not compared with the duration.
                s->bursts.push_back({readNumber(b[0], where, key, 0.0f, BIG), b[1].get<int>()});
            }
        } else if (key == "maxParticles") {
            // A value written as 200.0 is not an integer to the library and is refused. An
            // unsigned value too large for int64_t turns negative in the conversion, so the test
            // against 0 catches it.
            if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > ResourceLimits::PARTICLES)
                fail(where, quoted(key) + " needs a whole number from 0 to " + std::to_string(ResourceLimits::PARTICLES));
            s->maxParticles = value.get<int>();
        } else if (key == "shape") {
            // The index is cast straight to the enum, so the names must stay in the order of
            // Shape's enumerators: "cone" is index 2, Shape::Cone. Space, Blend and Sprite below
            // depend on the same match.
            s->shape = static_cast<Shape>(readChoice(value, where, key, {"sphere", "hemisphere", "cone", "box"}));
        } else if (key == "radius") {
            s->radius = readNumber(value, where, key, 0.0f, BIG);
        } else if (key == "angle") {
            s->angle = readNumber(value, where, key, 0.0f, 90.0f);
        } else if (key == "boxSize") {
            if (!value.is_array() || value.size() != 3) fail(where, quoted(key) + " needs [x, y, z]");
            for (int i = 0; i < 3; ++i) s->boxSize[i] = readNumber(value[static_cast<size_t>(i)], where, key, 0.0f, BIG);
        } else if (key == "space") {
            s->space = static_cast<Space>(readChoice(value, where, key, {"local", "world"}));
        } else if (key == "blend") {
            s->blend = static_cast<Blend>(readChoice(value, where, key, {"alpha", "additive"}));
        } else if (key == "sprite") {
            s->sprite = static_cast<Sprite>(readChoice(value, where, key, {"soft", "disc", "chip"}));
        } else if (key == "texture") {
            if (!value.is_string() || !Resources::isValidPath(value.get<std::string>()))
                fail(where, quoted(key) + " needs a resource path such as \"img/fx/star\"");
            // Just the path is kept; parsing does not load the image.
            s->texture = value.get<std::string>();
        } else if (key == "velocityStretch") {
            s->velocityStretch = readNumber(value, where, key, 0.0f, BIG);
        } else {
            // Refusing unknown keys makes a misspelt name an error instead of a setting that
            // silently keeps its default. A new setting therefore needs its own branch above.
            fail(where, "unknown key " + quoted(key));
        }
    }
    return s;
}

void ParticleSettings::registerResourceType(Resources& resources) {
    resources.registerType<ParticleSettings>(
        "ParticleSettings", {".json"},
        [](const Resources::Bytes& bytes, const std::filesystem::path& file) {
            // The view covers the loaded bytes without copying them, and nothing in the result
            // refers to them afterwards. Errors carry the file name without its directories.
            return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                         file.filename().string());
        },
        ResourceLimits::PARTICLE_BYTES);
}

} // namespace engine
