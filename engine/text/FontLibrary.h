// FontLibrary: the system fonts texts are drawn with (UI text and 3D labels alike), found through
// fontconfig and opened with SDL2_ttf. A family ("sans-serif", "DejaVu Sans") names a preference;
// for each text the library picks the first face in fontconfig's order for that family whose
// character set covers every character of the text, so a Chinese line ("当前无广告") falls back to
// a CJK face while digits keep the preferred one. Collections (.ttc) are opened at the matched
// face's index. Fonts stay open for the life of the process. Main thread only (SDL2_ttf is not
// thread-safe). In the browser, where there is no fontconfig, the candidates are the fonts packed
// with the page (platform::WEB_FONTS), and a face's own character map says what it covers.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

struct _TTF_Font;
struct _FcCharSet;

namespace engine {

struct FontFace {
    std::string file;
    int index = 0;     // face index inside a collection
    bool bold = false; // the face itself is bold (otherwise bold is drawn by SDL2_ttf)

    bool valid() const { return !file.empty(); }
    // Spelled out: the browser build's libc++ has no operator<=> for std::string to default from.
    friend bool operator==(const FontFace& a, const FontFace& b) {
        return a.file == b.file && a.index == b.index && a.bold == b.bold;
    }
    friend bool operator<(const FontFace& a, const FontFace& b) {
        return std::tie(a.file, a.index, a.bold) < std::tie(b.file, b.index, b.bold);
    }
};

class FontLibrary {
public:
    static FontLibrary& instance();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The face to draw utf8 with for a family; invalid (logged once per family) when fontconfig
    // knows no font at all.
    FontFace faceFor(std::string_view family, bool bold, std::string_view utf8);
    // An open font at a pixel size with an outline (pixels, 0 for none); bold is drawn by
    // SDL2_ttf when asked for and the face is not bold itself. Kept open; nullptr (logged once)
    // when the file cannot be opened.
    _TTF_Font* font(const FontFace& face, int pixelSize, int outline, bool bold);

    // The code points of a UTF-8 text (invalid bytes are skipped).
    static std::vector<char32_t> codePoints(std::string_view utf8);

private:
    FontLibrary();

    struct Candidate {
        FontFace face;
        _FcCharSet* charset = nullptr; // owned copy (fontconfig only)
    };
    const std::vector<Candidate>& candidates(std::string_view family, bool bold);
    // Whether the candidate's face has a glyph for ch.
    bool covers(const Candidate& candidate, char32_t ch);

    std::map<std::pair<std::string, bool>, std::vector<Candidate>, std::less<>> _families;
    std::map<std::tuple<FontFace, int, int, bool>, _TTF_Font*> _fonts;
    std::map<std::string, bool> _reported;
    bool _ttfReady = false;
};

} // namespace engine
