// Catalogue: the player-visible texts of one language, looked up by key ("start.play"). Each
// language is a JSON file "text/<code>.json" under the resources root:
//   { "name": "English", "texts": { "start.play": "PLAY", "ad.reward": "...\n{seconds}" } }
// English ("en") stands behind every other language: a key the chosen language lacks shows its
// English text, and a key no catalogue has shows the key itself, so a gap is visible but never
// empty. Bad data (a missing or unreadable file, bad JSON, a member that is no text) is logged
// with the file and the place in it, and the English texts stand in.
//
// The engine owns one (an EngineSystem) so that its lifetime is the running engine's; texts are
// read once at construction, synchronously, because the first template that names a key may be
// built in the first frame. Main thread only. UI texts name keys (Text's "key" property) and
// follow setLanguage() at their next draw.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/EngineSystem.h"

namespace engine {

class Catalogue : public EngineSystem {
public:
    static constexpr const char* FALLBACK = "en";
    // The folder of the catalogue files, under the resources root.
    static constexpr const char* FOLDER = "text";
    // The largest catalogue file read, in bytes.
    static constexpr uint64_t MAX_BYTES = 1024 * 1024;

    // Values for a text's {placeholders}, by name: {{"seconds", "3"}}.
    using Args = std::vector<std::pair<std::string_view, std::string>>;

    // One catalogue file as read, with what is wrong in it (each problem names the file).
    struct File {
        std::string name; // the language's own name ("中文"), for a language setting
        std::map<std::string, std::string, std::less<>> texts;
        std::vector<std::string> problems;
        bool read = false; // the file was there and was JSON (problems may still list members)
    };

    // Reads the fallback's catalogue and language's (when it is another) from root's FOLDER.
    Catalogue(const std::filesystem::path& resourcesRoot, std::string_view language);

    // The catalogue of the running engine, or nullptr when it has none.
    static Catalogue* current();
    // The text of key in the running engine's catalogue; the key itself without one.
    static std::string tr(std::string_view key);
    static std::string tr(std::string_view key, const Args& args);

    // The language in use: the one asked for, or the fallback when it has no catalogue.
    const std::string& language() const { return _language; }
    // Reads language's catalogue and makes it the one in use; false (logged, nothing changed)
    // when it cannot be read.
    bool setLanguage(std::string_view language);
    // The language's own name ("中文"), from its catalogue.
    const std::string& name() const { return _chosen.read ? _chosen.name : _fallback.name; }
    // The language codes that have a catalogue, sorted (the fallback among them when it has one).
    std::vector<std::string> available() const;
    // Raised by every setLanguage() that changed the texts, so that keyed texts know to look again.
    uint64_t revision() const { return _revision; }

    // The text of key: the language's, else the fallback's, else the key. The keys a language
    // lacks are logged when it is read; a key found nowhere is logged at its first lookup.
    const std::string& text(std::string_view key) const;
    bool has(std::string_view key) const;
    // text(key) with each {name} of args replaced by its value; other braces are left as they are.
    std::string format(std::string_view key, const Args& args) const;

    // pattern with each {name} of args replaced by its value.
    static std::string fill(std::string_view pattern, const Args& args);
    // Reads and checks one catalogue file; shown is how messages name it ("text/zh.json").
    static File readFile(const std::filesystem::path& file, const std::string& shown);
    // Checks the text of a catalogue file (at most MAX_BYTES, the JSON nesting limited).
    static File parse(std::string_view text, const std::string& shown);
    // The language codes that have a catalogue file under root's FOLDER, sorted.
    static std::vector<std::string> languages(const std::filesystem::path& resourcesRoot);
    // Whether code has the form of a language code ("en", "zh", "pt-BR", "zh_TW"): it names a
    // file, so nothing else (no separators of paths, no dots) is let through.
    static bool isLanguageCode(std::string_view code);

    // The language of available that serves locale ("zh_CN.UTF-8", "zh-Hans", "en"): the whole
    // code first, then its language part, letter case and '-' or '_' aside; "" for none.
    static std::string match(std::string_view locale, const std::vector<std::string>& available);
    // The first of the preferred locales ("zh_CN", "en-US", "de") that one of available
    // languages serves: the whole code first, then its language part; else the fallback.
    static std::string choose(const std::vector<std::string>& preferred, const std::vector<std::string>& available);
    // The system's preferred locales, most preferred first ("zh_CN", "en"), from SDL.
    static std::vector<std::string> systemLocales();

private:
    std::filesystem::path _folder;
    std::string _language;
    File _fallback;
    File _chosen;
    uint64_t _revision = 0;
    mutable std::set<std::string, std::less<>> _reported;
};

} // namespace engine
