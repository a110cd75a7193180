// Composite number formats: the standard and custom specs, exact rounding half away from zero,
// widths, braces, and formats that do not parse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/NumberFormat.h"

namespace {

// Rounding looks at the exact binary value and not at the shortest decimal text. 0.125 is exactly
// a half in the third place and goes up to 0.13; 2.675 is stored as 2.67499999... and goes down to
// 2.67.
TEST(NumberFormat, FixedRoundsTheExactValueOfTheDoubleHalfAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        bool grouping;
        const char* text;
    };
    // 1e20 is beyond a 64-bit integer, whose limit is about 9.2e18, so its digits cannot come from
    // a cast. A negative value that rounds to zero loses its sign but keeps its decimals, as -0.04
    // does.
    const Case cases[] = {
        {0.125, 2, false, "0.13"}, // exactly half: away from zero
        {-0.125, 2, false, "-0.13"},
        {2.675, 2, false, "2.67"}, // the double is just below 2.675
        {0.5, 0, false, "1"},
        {1.5, 0, false, "2"},
        {2.5, 0, false, "3"},
        {-0.5, 0, false, "-1"},
        {-0.4, 0, false, "0"}, // no "-0"
        {-0.04, 1, false, "0.0"},
        {0, 1, false, "0.0"},
        {9.96, 1, false, "10.0"},
        {999.95, 1, true, "1,000.0"}, // the double is just above the half
        {0.15, 1, false, "0.1"},      // and this one just below
        {999999.5, 0, true, "1,000,000"},
        {1234567.891, 2, true, "1,234,567.89"},
        {-1234.5, 1, true, "-1,234.5"},
        {1e20, 0, true, "100,000,000,000,000,000,000"},
        {std::numeric_limits<double>::denorm_min(), 3, false, "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.decimals));
        EXPECT_EQ(NumberFormat::fixed(c.value, c.decimals, c.grouping), c.text);
    }
}

TEST(NumberFormat, CompositeFormatsWithTheirSpecs) {
    struct Case {
        const char* composite;
        double value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // N groups thousands and takes two decimals unless told otherwise. Without a spec, fifteen
    // digits are still written out, while 1e15 needs sixteen and turns into 1E+15. Infinity and
    // NaN ignore the spec. The width counts the whole field, so 1.5 in seven places gets four
    // blanks in front, and a negative width puts them behind. Doubled braces give one literal
    // brace, and a format that does not parse comes back unchanged.
    const Case cases[] = {
        {"{0:N1}", 1234.56, "1,234.6"},
        {"{0:N}", 1234.5, "1,234.50"},
        {"{0:F0}", 1234.5, "1235"},
        {"{0:f3}", -1.0005, "-1.000"}, // the double is a little nearer zero
        {"{0:0}", 999.5, "1000"},
        {"{0:0.0}", 2.25, "2.3"},
        {"{0:#,0}", 1234567, "1,234,567"},
        {"{0:0.##}", 2.5, "2.5"},
        {"{0:0.##}", 2, "2"},
        {"{0:00}", 7, "07"},
        {"{0:0 pts}", 12.4, "12 pts"},
        {"{0}", 1.5, "1.5"},
        {"{0}", 1e15, "1E+15"},
        {"{0}", 123456789012345, "123456789012345"},
        {"{0}", 0.0001, "0.0001"},
        {"{0:G}", 1e-7, "1E-07"},
        {"x{0:N1}", inf, "xInfinity"},
        {"{0:N1}", -inf, "-Infinity"},
        {"{0:N1}", std::nan(""), "NaN"},
        {"[{0,7:N1}]", 1.5, "[    1.5]"},
        {"[{0,-7:F0}]", 1.5, "[2      ]"},
        {"{{{0:F0}}}", 3, "{3}"},
        {"{0:N1} and {0:F0}", 2.5, "2.5 and 3"},
        {"{0:N1", 2, "{0:N1"},
        {"{x}", 2, "{x}"},
        {"no placeholder", 2, "no placeholder"},
        // The game's own formats.
        {"-{0:N3}", 1.25, "-1.250"},
        {"+{0:N1}", 1234.56, "+1,234.6"},
        {"+{0}", 12, "+12"},
        {"x{0}", 3, "x3"},
        {"{0:N3}", 0.0005, "0.001"},
        // Widths beyond any label are not understood, whatever their sign.
        {"{0,2147483647}", 1, "{0,2147483647}"},
        {"{0,-2147483648}", 1, "{0,-2147483648}"},
        {"{0,1001:N1}", 1, "{0,1001:N1}"},
        {"{0,-1001}", 1, "{0,-1001}"},
        {"{0,99999999999999999999}", 1, "{0,99999999999999999999}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.composite);
        EXPECT_EQ(NumberFormat::format(c.composite, c.value), c.text);
    }
}

// A width of 1000 is the last one accepted in either direction. It covers the argument too, so "7"
// is joined by 999 blanks and "ab" by 998.
TEST(NumberFormat, TheWidestFieldAndTheLongestTailAreBounded) {
    EXPECT_EQ(NumberFormat::format("{0,1000:F0}", 7), std::string(999, ' ') + "7");
    EXPECT_EQ(NumberFormat::format("{0,-1000}", 7), "7" + std::string(999, ' '));
    EXPECT_EQ(NumberFormat::formatText("{0,-1000}", "ab"), "ab" + std::string(998, ' '));
    EXPECT_EQ(NumberFormat::formatText("{0,-2147483648}", "ab"), "{0,-2147483648}");
    // Decimals stop at 100, in the standard specs and in pictures alike.
    EXPECT_EQ(NumberFormat::format("{0:F999}", 0.5), "0.5" + std::string(99, '0'));
    // The picture asks for 300 decimals and gets 100: the 5 and 99 zeros.
    EXPECT_EQ(NumberFormat::format("{0:0." + std::string(300, '0') + "}", 0.5), "0.5" + std::string(99, '0'));
    // fixed() applies the same limit itself, so callers that bypass format() cannot ask for
    // billions of digits.
    EXPECT_EQ(NumberFormat::fixed(0.5, std::numeric_limits<int>::max(), false), "0.5" + std::string(99, '0'));
}

// The argument is already text, so N1 does not turn "999" into "999.0", yet a width of 5 still
// puts three blanks before "12".
TEST(NumberFormat, ATextArgumentIgnoresTheNumericSpecButNotTheWidth) {
    EXPECT_EQ(NumberFormat::formatText("{0:N1}", "999"), "999");
    EXPECT_EQ(NumberFormat::formatText("+{0:N3}", "12"), "+12");
    EXPECT_EQ(NumberFormat::formatText("[{0,5}]", "12"), "[   12]");
}

} // namespace
