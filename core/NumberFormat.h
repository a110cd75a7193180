// NumberFormat: the composite formats the game writes its numbers with ("{0:N1}" for gold,
// "+{0:N1}" for the offline reward, "-{0:N3}" for the hit-point loss, "{0:0}" for whole numbers).
// A composite format is literal text with one argument placeholder "{0[,width][:spec]}"; "{{" and
// "}}" stand for braces. The width is at most 1000 either way. Specs understood:
//   N<d>   d decimals (2 when omitted, at most 100) with ',' between groups of three digits
//   F<d>   d decimals (2 when omitted), no grouping
//   custom a picture of '0', '#', ',' and '.': "0" a whole number, "0.0" one decimal, "#,0" grouped
//   G, R or none: the shortest text that reads back as the same double
// Rounding is half away from zero on the exact value of the double (999.5 → "1000", 0.125 with
// two decimals → "0.13"); a result that rounds to zero has no minus sign. NaN is "NaN", the
// infinities "Infinity" and "-Infinity", whatever the format. Anything that does not parse is kept
// as literal text: formatting never fails.
#pragma once

#include <string>
#include <string_view>

class NumberFormat {
public:
    // The composite with its placeholder replaced by value, formatted as the placeholder's spec says.
    static std::string format(std::string_view composite, double value);
    // The composite with its placeholder replaced by text; a numeric spec has no effect on text
    // (only the width applies).
    static std::string formatText(std::string_view composite, std::string_view text);
    // value with exactly decimals digits after the point, rounded half away from zero, grouped
    // by thousands with ',' when grouping.
    static std::string fixed(double value, int decimals, bool grouping);
};
