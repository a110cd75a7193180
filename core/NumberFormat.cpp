#include "core/NumberFormat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "engine/text/NumberChars.h"

namespace {

// Longer decimal tails than this are cut: no label shows them, and it bounds the buffers.
constexpr int MAX_DECIMALS = 100;
// A placeholder asking for a wider field than this is not understood (kept as literal text):
// no label is that wide, and a width read from data must not allocate gigabytes.
constexpr int MAX_WIDTH = 1000;

// One parsed placeholder. The argument index is checked but not kept, so "{0}" and "{1}" both
// receive the single argument. spec is a view into the composite and must not outlive it.
struct Placeholder {
    int width = 0; // > 0 right-aligned, < 0 left-aligned
    std::string_view spec;
};

// Calls literal(text) and arg(placeholder) for the pieces of a composite format, in order.
template <class Literal, class Arg>
void walkComposite(std::string_view composite, Literal&& literal, Arg&& arg) {
    size_t i = 0;
    while (i < composite.size()) {
        const char c = composite[i];
        if ((c == '{' || c == '}') && i + 1 < composite.size() && composite[i + 1] == c) {
            literal(composite.substr(i, 1));
            i += 2;
            continue;
        }
        if (c != '{') {
            const size_t next = composite.find_first_of("{}", i + 1);
            const size_t end = next == std::string_view::npos ? composite.size() : next;
            literal(composite.substr(i, end - i));
            i = end;
            continue;
        }
        const size_t close = composite.find('}', i + 1);
        if (close == std::string_view::npos) {
            literal(composite.substr(i));
            return;
        }
        const std::string_view inside = composite.substr(i + 1, close - i - 1);
        const size_t colon = inside.find(':');
        const std::string_view head = inside.substr(0, colon);
        Placeholder p;
        if (colon != std::string_view::npos) p.spec = inside.substr(colon + 1);
        const size_t comma = head.find(',');
        const std::string_view index = head.substr(0, comma);
        bool valid = !index.empty() && std::all_of(index.begin(), index.end(), [](char d) { return d >= '0' && d <= '9'; });
        if (valid && comma != std::string_view::npos) {
            const std::string_view w = head.substr(comma + 1);
            const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), p.width);
            valid = ec == std::errc() && end == w.data() + w.size() && p.width >= -MAX_WIDTH && p.width <= MAX_WIDTH;
        }
        if (valid)
            arg(p);
        else
            literal(composite.substr(i, close - i + 1));
        i = close + 1;
    }
}

// Fills with spaces up to |width| bytes and never cuts: "12.5" at width 6 gets two spaces in
// front, at width -6 two behind.
std::string pad(std::string text, int width) {
    const size_t w = static_cast<size_t>(std::abs(width));
    if (text.size() >= w) return text;
    if (width > 0) return std::string(w - text.size(), ' ') + text;
    return text + std::string(w - text.size(), ' ');
}

// Number of binary digits after the point in a finite, non-negative double.
int fractionalBits(double a) {
    if (a == 0) return 0;
    int exponent = 0;
    const double m = std::frexp(a, &exponent); // a = m * 2^exponent, m in [0.5, 1)
    // Scaling by 2^53 makes the significand a whole number without loss. Its trailing zero bits
    // are then no part of the fraction: 0.125 is 0.5 * 2^-2, the mantissa 2^52 has 52 trailing
    // zeros, so e2 = -2 - 53 + 52 = -3 and the answer is 3.
    const auto mantissa = static_cast<uint64_t>(std::ldexp(m, 53));
    const int e2 = exponent - 53 + std::countr_zero(mantissa);
    return e2 >= 0 ? 0 : -e2;
}

// Adds one unit in the last place of a digit string ("12.99" → "13.00", "9.9" → "10.0").
void incrementLastDigit(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.') continue;
        if (digits[i] < '9') {
            ++digits[i];
            return;
        }
        // A nine turns to zero and carries to the left. The loop runs out only when each digit was
        // a nine, and then the number grows by a leading 1.
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// |value| with exactly decimals digits after the point, rounded half away from zero.
std::string magnitudeDigits(double a, int decimals) {
    std::string buffer(420 + static_cast<size_t>(decimals), '\0');
    // A tie at `decimals` digits needs an exact value with decimals + 1 digits, which only a
    // double with that few binary fraction digits has; then those digits are exact and the
    // rounding can be done on them. Otherwise to_chars's correct rounding has no tie to break.
    if (fractionalBits(a) <= decimals + 1) {
        auto r = engine::doubleToChars(buffer.data(), buffer.data() + buffer.size(), a, std::chars_format::fixed,
                                       decimals + 1);
        std::string digits(buffer.data(), r.ptr);
        const char last = digits.back();
        digits.pop_back();
        if (decimals == 0) digits.pop_back(); // the point
        if (last >= '5') incrementLastDigit(digits);
        return digits;
    }
    auto r = engine::doubleToChars(buffer.data(), buffer.data() + buffer.size(), a, std::chars_format::fixed, decimals);
    return std::string(buffer.data(), r.ptr);
}

// Inserts from the right, so positions further left stay valid: "1234567.5" becomes "1234,567.5",
// then "1,234,567.5". The digits must carry no sign, or "-123" would become "-,123".
void groupThousands(std::string& digits) {
    const size_t point = digits.find('.');
    const size_t intLength = point == std::string::npos ? digits.size() : point;
    for (size_t i = intLength; i > 3; i -= 3) digits.insert(i - 3, 1, ',');
}

std::optional<std::string> special(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return std::nullopt;
}

bool allZero(const std::string& digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0' || c == '.' || c == ','; });
}

// The shortest round-trip digits, in fixed notation for exponents -5 to 14 and "1.5E+15" beyond.
std::string general(double value) {
    if (auto s = special(value)) return *s;
    char buffer[64];
    auto r = engine::doubleToChars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, r.ptr);
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    if (exponent >= 15 || exponent < -5) {
        std::string mantissa = text.substr(0, e);
        std::string exp = std::to_string(std::abs(exponent));
        if (exp.size() < 2) exp.insert(exp.begin(), '0');
        return mantissa + "E" + (exponent < 0 ? "-" : "+") + exp;
    }
    r = engine::doubleToChars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, r.ptr);
}

// A custom picture of '0', '#', ',' and '.', with literal text before and after it.
std::string custom(double value, std::string_view picture) {
    const size_t first = picture.find_first_of("0#.,");
    if (first == std::string_view::npos) return std::string(picture);
    const size_t last = picture.find_last_of("0#.,");
    const std::string_view prefix = picture.substr(0, first);
    const std::string_view suffix = picture.substr(last + 1);
    const std::string_view body = picture.substr(first, last - first + 1);
    const size_t point = body.find('.');
    const std::string_view intPart = body.substr(0, point);
    const std::string_view fracPart = point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
    const int minInt = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
    const int minDec = static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '0'));
    const int maxDec = minDec + static_cast<int>(std::count(fracPart.begin(), fracPart.end(), '#'));
    // A comma between digit places groups; trailing ones (which would scale) are not understood.
    const size_t lastDigit = intPart.find_last_of("0#");
    const bool grouping = lastDigit != std::string_view::npos &&
                          intPart.substr(0, lastDigit).find(',') != std::string_view::npos;

    std::string text;
    if (auto s = special(value)) {
        text = *s;
    } else {
        std::string digits = magnitudeDigits(std::fabs(value), std::min(maxDec, MAX_DECIMALS));
        size_t dot = digits.find('.');
        if (dot != std::string::npos) {
            size_t keep = digits.size();
            while (keep > dot + 1 + static_cast<size_t>(minDec) && digits[keep - 1] == '0') --keep;
            if (keep == dot + 1) keep = dot;
            digits.resize(keep);
        }
        const bool zero = allZero(digits);
        dot = digits.find('.');
        std::string integer = digits.substr(0, dot);
        const std::string fraction = dot == std::string::npos ? std::string() : digits.substr(dot);
        if (integer == "0" && minInt == 0) integer.clear();
        if (static_cast<int>(integer.size()) < minInt) integer.insert(0, static_cast<size_t>(minInt) - integer.size(), '0');
        if (grouping) groupThousands(integer);
        text = integer + fraction;
        if (text.empty()) text = "0";
        if (std::signbit(value) && !zero) text.insert(text.begin(), '-');
    }
    return std::string(prefix) + text + std::string(suffix);
}

std::string formatValue(double value, std::string_view spec) {
    if (spec.empty()) return general(value);
    const char kind = spec.front();
    const std::string_view rest = spec.substr(1);
    const bool standard = std::all_of(rest.begin(), rest.end(), [](char d) { return d >= '0' && d <= '9'; }) &&
                          rest.size() <= 3;
    if (standard) {
        int precision = 2;
        if (!rest.empty()) std::from_chars(rest.data(), rest.data() + rest.size(), precision);
        switch (kind) {
        case 'N':
        case 'n': return NumberFormat::fixed(value, precision, true);
        case 'F':
        case 'f': return NumberFormat::fixed(value, precision, false);
        case 'G':
        case 'g':
        case 'R':
        case 'r': return general(value);
        default: break;
        }
    }
    return custom(value, spec);
}

} // namespace

// The order matters: round, test for zero, group, then sign. -1234.56 with one decimal goes
// through "1234.6" and "1,234.6" to "-1,234.6".
std::string NumberFormat::fixed(double value, int decimals, bool grouping) {
    if (auto s = special(value)) return *s;
    decimals = std::clamp(decimals, 0, MAX_DECIMALS);
    std::string digits = magnitudeDigits(std::fabs(value), decimals);
    const bool zero = allZero(digits);
    if (grouping) groupThousands(digits);
    if (std::signbit(value) && !zero) digits.insert(digits.begin(), '-');
    return digits;
}

std::string NumberFormat::format(std::string_view composite, double value) {
    std::string out;
    walkComposite(
        composite, [&](std::string_view text) { out.append(text); },
        [&](const Placeholder& p) { out += pad(formatValue(value, p.spec), p.width); });
    return out;
}

std::string NumberFormat::formatText(std::string_view composite, std::string_view text) {
    std::string out;
    walkComposite(
        composite, [&](std::string_view literal) { out.append(literal); },
        [&](const Placeholder& p) { out += pad(std::string(text), p.width); });
    return out;
}
