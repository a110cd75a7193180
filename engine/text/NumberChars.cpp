#include "engine/text/NumberChars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace engine {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithWord(const char* p, const char* last, const char* word) {
    for (; *word; ++p, ++word) {
        if (p == last) return false;
        char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

// The length of the longest prefix from_chars would read as a number (without the sign), 0
// when there is none.
size_t numberLength(const char* p, const char* last) {
    if (startsWithWord(p, last, "infinity")) return 8;
    if (startsWithWord(p, last, "inf")) return 3;
    if (startsWithWord(p, last, "nan")) {
        // "nan(chars)" takes the parenthesis only when it is closed.
        const char* q = p + 3;
        if (q != last && *q == '(') {
            const char* r = q + 1;
            while (r != last && (isDigit(*r) || (*r >= 'a' && *r <= 'z') || (*r >= 'A' && *r <= 'Z') || *r == '_')) ++r;
            if (r != last && *r == ')') return static_cast<size_t>(r + 1 - p);
        }
        return 3;
    }
    const char* q = p;
    size_t digits = 0;
    while (q != last && isDigit(*q)) ++q, ++digits;
    if (q != last && *q == '.') {
        ++q;
        while (q != last && isDigit(*q)) ++q, ++digits;
    }
    if (digits == 0) return 0;
    if (q != last && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e != last && (*e == '+' || *e == '-')) ++e;
        if (e != last && isDigit(*e)) {
            while (e != last && isDigit(*e)) ++e;
            q = e;
        }
    }
    return static_cast<size_t>(q - p);
}

std::to_chars_result copyOut(char* first, char* last, const std::string& text) {
    if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

std::string printed(const char* format, int precision, double value) {
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, precision, value);
    if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, precision, value);
    big.resize(static_cast<size_t>(n));
    return big;
}

// The shortest "%.Ne" form of a finite value that reads back as the same double (musl's printf
// and strtod are exact, so the first N that round-trips is the shortest); for a float, the
// shortest that reads back as the same float.
std::string shortestScientific(double value, bool asFloat = false) {
    const int most = asFloat ? 8 : 16;
    for (int precision = 0; precision < most; ++precision) {
        std::string text = printed("%.*e", precision, value);
        if (asFloat ? std::strtof(text.c_str(), nullptr) == static_cast<float>(value)
                    : std::strtod(text.c_str(), nullptr) == value)
            return text;
    }
    return printed("%.*e", most, value);
}

// The digits of a scientific form written out in full. A value whose shortest digits are all in
// its whole part is written with its exact digits, as std::to_chars does (99999999999999991611392
// for 1e23): musl's "%.0f" prints those.
std::string fixedFrom(const std::string& scientific, double value) {
    const bool negative = scientific[0] == '-';
    const size_t e = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (scientific[i] != '.') digits += scientific[i];
    if (exponent >= 0 && digits.size() <= static_cast<size_t>(exponent) + 1) return printed("%.*f", 0, value);
    std::string text = negative ? "-" : "";
    if (exponent >= 0) {
        const size_t whole = static_cast<size_t>(exponent) + 1;
        text += digits.substr(0, whole) + "." + digits.substr(whole);
    } else {
        text += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    return text;
}

std::string specialText(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    return value < 0 ? "-inf" : "inf";
}

template <class T>
std::from_chars_result parseFloating(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    const size_t length = numberLength(p, last);
    if (length == 0) return {first, std::errc::invalid_argument};
    const char* end = p + length;
    // strtof and strtod read the same forms (and more, which the scan above has left out).
    const std::string text(first, end);
    errno = 0;
    const T parsed = std::is_same_v<T, float> ? std::strtof(text.c_str(), nullptr) : std::strtod(text.c_str(), nullptr);
    // ERANGE also comes with a subnormal result, which from_chars takes: only a result that
    // became zero or infinite is out of range.
    if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) return {end, std::errc::result_out_of_range};
    value = parsed;
    return {end, std::errc()};
}

} // namespace

namespace portable {

std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
    return parseFloating(first, last, value);
}

std::from_chars_result doubleFromChars(const char* first, const char* last, double& value) {
    return parseFloating(first, last, value);
}

std::to_chars_result doubleToChars(char* first, char* last, double value, std::chars_format format) {
    if (!std::isfinite(value)) return copyOut(first, last, specialText(value));
    const std::string scientific = shortestScientific(value);
    if (format != std::chars_format::fixed) return copyOut(first, last, scientific);
    return copyOut(first, last, fixedFrom(scientific, value));
}

std::to_chars_result doubleToChars(char* first, char* last, double value, std::chars_format format, int precision) {
    if (!std::isfinite(value)) return copyOut(first, last, specialText(value));
    return copyOut(first, last, printed(format == std::chars_format::fixed ? "%.*f" : "%.*e", precision, value));
}

std::to_chars_result floatToChars(char* first, char* last, float value) {
    if (!std::isfinite(value)) return copyOut(first, last, specialText(value));
    const std::string scientific = shortestScientific(value, true);
    const std::string fixed = fixedFrom(scientific, value);
    return copyOut(first, last, fixed.size() <= scientific.size() ? fixed : scientific);
}

} // namespace portable

std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
#ifdef __cpp_lib_to_chars
    return std::from_chars(first, last, value);
#else
    return portable::floatFromChars(first, last, value);
#endif
}

std::from_chars_result doubleFromChars(const char* first, const char* last, double& value) {
#ifdef __cpp_lib_to_chars
    return std::from_chars(first, last, value);
#else
    return portable::doubleFromChars(first, last, value);
#endif
}

std::to_chars_result doubleToChars(char* first, char* last, double value, std::chars_format format) {
#ifdef __cpp_lib_to_chars
    return std::to_chars(first, last, value, format);
#else
    return portable::doubleToChars(first, last, value, format);
#endif
}

std::to_chars_result doubleToChars(char* first, char* last, double value, std::chars_format format, int precision) {
#ifdef __cpp_lib_to_chars
    return std::to_chars(first, last, value, format, precision);
#else
    return portable::doubleToChars(first, last, value, format, precision);
#endif
}

std::to_chars_result floatToChars(char* first, char* last, float value) {
#ifdef __cpp_lib_to_chars
    return std::to_chars(first, last, value);
#else
    return portable::floatToChars(first, last, value);
#endif
}

} // namespace engine
