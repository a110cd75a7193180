/*
 * Serves the texts players see by looking a key up in two parsed JSON files, the chosen language's
 * first and English behind it. The constructor loads English and setLanguage() loads the other;
 * both go through readFile() and parse(), which collect problems in a File for the caller to log.
 * Lookups run through text(), and format() then puts values into the placeholders with fill().
 * languages(), match() and choose() work without a catalogue, so a start language can be picked
 * from the system's locales before one is constructed.
 */
#include "engine/text/Catalogue.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/res/ResourceLimits.h"
#include "engine/res/Resources.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string shownFile(const std::string& code) { return std::string(Catalogue::FOLDER) + "/" + code + ".json"; }

// "zh_CN.UTF-8@pinyin" -> "zh_CN"; "C" and "POSIX" name no language.
std::string localeCode(std::string_view locale) {
    // A find() without a hit gives npos, the largest value, so min() picks whichever mark comes
    // first, and with neither mark the whole locale stays.
    locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    if (locale == "C" || locale == "POSIX") return {};
    return std::string(locale);
}

// Equal apart from letter case and the separator: "zh_CN" and "zh-cn" are the same code, "zh" and
// "zh-CN" are not.
bool sameCode(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) {
            // tolower() is undefined for negative values, which a plain char can hold, hence the
            // cast.
            return c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

} // namespace

// _language starts as the fallback, so when setLanguage() refuses the language the object is
// already in a usable state. Problems in the English file are logged as errors because nothing
// stands behind it; those of other languages are warnings.
Catalogue::Catalogue(const fs::path& resourcesRoot, std::string_view language)
    : _folder(resourcesRoot / FOLDER), _language(FALLBACK) {
    _fallback = readFile(_folder / (std::string(FALLBACK) + ".json"), shownFile(FALLBACK));
    for (const std::string& problem : _fallback.problems) Log::error(problem);
    if (!language.empty() && language != FALLBACK) setLanguage(language);
}

Catalogue* Catalogue::current() {
    Engine* engine = Engine::current();
    return engine ? engine->system<Catalogue>() : nullptr;
}

std::string Catalogue::tr(std::string_view key) {
    const Catalogue* catalogue = current();
    return catalogue ? catalogue->text(key) : std::string(key);
}

std::string Catalogue::tr(std::string_view key, const Args& args) {
    const Catalogue* catalogue = current();
    return catalogue ? catalogue->format(key, args) : fill(key, args);
}

bool Catalogue::setLanguage(std::string_view language) {
    // The language already in use is not read again, and the revision stays as it is.
    if (language == _language) return true;
    if (language == FALLBACK) {
        _language = FALLBACK;
        // With no chosen texts, text() and name() fall through to the English file, which stays
        // loaded throughout.
        _chosen = {};
        ++_revision;
        return true;
    }
    const std::string code(language);
    // The code becomes part of a file path below, so its form is checked first.
    if (!isLanguageCode(code)) {
        Log::warning("text: \"" + code + "\" is not a language code; the texts stay " + _language);
        return false;
    }
    // Read into a local, so a failure returns with the texts in use untouched.
    File file = readFile(_folder / (code + ".json"), shownFile(code));
    for (const std::string& problem : file.problems) Log::warning(problem);
    if (!file.read) {
        Log::warning("text: no texts in " + code + "; the texts stay " + _language);
        return false;
    }
    // Said once here rather than at each lookup: what the player will see in English.
    for (const auto& [key, text] : _fallback.texts)
        if (!file.texts.contains(key))
            Log::warning(shownFile(code) + ": no text for \"" + key + "\"; the English one stands in");
    // This ends the life of the old texts: a reference that text() returned earlier must not be
    // used past this point.
    _chosen = std::move(file);
    _language = code;
    _reported.clear();
    ++_revision;
    return true;
}

// languages() appends FOLDER itself, so it needs the root above _folder.
std::vector<std::string> Catalogue::available() const { return languages(_folder.parent_path()); }

bool Catalogue::has(std::string_view key) const { return _chosen.texts.contains(key) || _fallback.texts.contains(key); }

// Returns a reference into the catalogue's own maps, or into _reported for an unknown key; it
// holds until setLanguage() replaces them.
const std::string& Catalogue::text(std::string_view key) const {
    if (auto it = _chosen.texts.find(key); it != _chosen.texts.end()) return it->second;
    if (auto it = _fallback.texts.find(key); it != _fallback.texts.end()) return it->second;
    // The key stands in for its text, so the gap shows on screen (and is said once).
    auto [it, fresh] = _reported.emplace(key);
    if (fresh) Log::error("text: no catalogue has a text for \"" + std::string(key) + "\"");
    // The set's own copy of the key is returned, since the caller's view may not outlive the call;
    // set nodes do not move when others are added.
    return *it;
}

std::string Catalogue::format(std::string_view key, const Args& args) const { return fill(text(key), args); }

// One pass from left to right. Inserted values are not scanned again, so a value containing
// "{name}" stays literal.
std::string Catalogue::fill(std::string_view pattern, const Args& args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] == '{') {
            const size_t close = pattern.find('}', i + 1);
            if (close != std::string_view::npos) {
                const std::string_view name = pattern.substr(i + 1, close - i - 1);
                // When args names a placeholder twice, the first value wins.
                auto arg = std::find_if(args.begin(), args.end(), [name](const auto& a) { return a.first == name; });
                if (arg != args.end()) {
                    out += arg->second;
                    i = close + 1;
                    continue;
                }
            }
        }
        // An unknown or unclosed brace is copied as one character and scanning goes on right
        // behind it: in "{a{seconds}" the name "a{seconds" is not found, but "{seconds}" is still
        // replaced.
        out += pattern[i++];
    }
    return out;
}

Catalogue::File Catalogue::readFile(const fs::path& file, const std::string& shown) {
    File result;
    Resources::Bytes bytes;
    std::string error;
    if (!Resources::readFile(file, MAX_BYTES, bytes, error)) {
        result.problems.push_back(shown + ": cannot be read: " + error);
        return result;
    }
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), shown);
}

Catalogue::File Catalogue::parse(std::string_view text, const std::string& shown) {
    File result;
    // readFile() has a limit of its own; this one covers text passed to parse() directly.
    if (text.size() > MAX_BYTES) {
        result.problems.push_back(shown + ": larger than " + ResourceLimits::bytesText(MAX_BYTES));
        return result;
    }
    if (std::string deep = ResourceLimits::checkJsonDepth(text, "the file"); !deep.empty()) {
        result.problems.push_back(shown + ": " + deep);
        return result;
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // parse_error derives from json::exception, so it has to be caught first; it alone carries
        // the byte position.
        result.problems.push_back(shown + ": not JSON at byte " + std::to_string(e.byte) + ": " + e.what());
        return result;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double is not a parse error to the reader but out of range.
        result.problems.push_back(shown + ": not JSON: " + e.what());
        return result;
    }
    // The order matters: contains() must come before the [] lookup, which on a non-const object
    // would insert a missing member.
    if (!json.is_object() || !json.contains("texts") || !json["texts"].is_object()) {
        result.problems.push_back(shown + ": needs an object with the member \"texts\", an object of key to text");
        return result;
    }
    // From here on the file counts as read, even with an empty "texts"; a bad member adds a
    // problem and costs just that member.
    result.read = true;
    if (json.contains("name")) {
        if (json["name"].is_string())
            result.name = json["name"].get<std::string>();
        else
            result.problems.push_back(shown + ": \"name\" is not a text");
    }
    for (const auto& [key, value] : json["texts"].items()) {
        if (!value.is_string()) {
            result.problems.push_back(shown + ": texts/\"" + key + "\" is " + value.type_name() + ", not a text; left out");
            continue;
        }
        result.texts.emplace(key, value.get<std::string>());
    }
    return result;
}

std::vector<std::string> Catalogue::languages(const fs::path& resourcesRoot) {
    std::vector<std::string> codes;
    std::error_code ec;
    for (fs::directory_iterator it(resourcesRoot / FOLDER, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        if (file.extension() == ".json" && isLanguageCode(file.stem().string()) && it->is_regular_file(ec))
            codes.push_back(file.stem().string());
    }
    // Directory order is unspecified; sorting also settles which entry match() returns when two
    // differ just in case or separator.
    std::sort(codes.begin(), codes.end());
    return codes;
}

bool Catalogue::isLanguageCode(std::string_view code) {
    // A language of two or three letters, then optional parts of letters and digits.
    size_t letters = 0;
    while (letters < code.size() && std::isalpha(static_cast<unsigned char>(code[letters]))) ++letters;
    // "e" and "engl" are refused, "en" and "fil" pass.
    if (letters < 2 || letters > 3) return false;
    if (code.size() > 16) return false;
    // True right after a separator, so "pt--BR" fails at the second dash and "zh-" fails at the
    // end.
    bool partStart = false;
    for (size_t i = letters; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '-' || c == '_') {
            if (partStart) return false;
            partStart = true;
        } else if (std::isalnum(static_cast<unsigned char>(c))) {
            partStart = false;
        } else {
            return false;
        }
    }
    return !partStart;
}

// "zh_CN.UTF-8" against {"en", "zh"}: "zh_CN" equals neither, then its language part "zh" is
// found. The shortening applies to the locale alone: "zh" does not find an available "zh-TW".
std::string Catalogue::match(std::string_view locale, const std::vector<std::string>& available) {
    const std::string code = localeCode(locale);
    if (code.empty()) return {};
    for (const std::string& a : available)
        if (sameCode(a, code)) return a;
    const std::string language = code.substr(0, code.find_first_of("-_"));
    for (const std::string& a : available)
        if (sameCode(a, language)) return a;
    return {};
}

// The order of preference outranks exactness: {"pt_BR", "en"} against {"en", "pt"} gives "pt". The
// fallback is returned even when available lacks it.
std::string Catalogue::choose(const std::vector<std::string>& preferred, const std::vector<std::string>& available) {
    for (const std::string& locale : preferred)
        if (std::string served = match(locale, available); !served.empty()) return served;
    return FALLBACK;
}

std::vector<std::string> Catalogue::systemLocales() {
    std::vector<std::string> locales;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) return locales;
    // SDL ends the list with an entry whose language is null; country may be null in a valid
    // entry.
    for (const SDL_Locale* l = list; l->language; ++l)
        locales.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : std::string()));
    // The list belongs to the caller; its strings were copied above, so it can go now.
    SDL_free(list);
    return locales;
}

} // namespace engine
