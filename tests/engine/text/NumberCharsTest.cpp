// The browser build reads and writes floating-point numbers with engine::portable (its libc++
// lacks those overloads): here they are held to the standard library's results.
#include "engine/text/NumberChars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// No expected results are listed, since the standard library supplies them at run time. Some texts
// stop early ("12abc" after two characters), some are refused ("+5", leading spaces), and some
// split the two types: 1e39 is too large for a float but not for a double. 7e-46 lies just below
// half the smallest float, about 1.4e-45, where rounding decides between that and zero.
const std::vector<std::string_view> TEXTS = {
    "0",
    "-0",
    "1",
    "42",
    "-7",
    "3.25",
    "0.1",
    ".5",
    "5.",
    "1e3",
    "1E-3",
    "2.5e+2",
    "-1.5e-7",
    "1e",
    "1e+",
    "1ex",
    "12abc",
    "0x10",
    "  5",
    "+5",
    "-",
    ".",
    "",
    "abc",
    "inf",
    "-Infinity",
    "INFx",
    "nan",
    "nan(123)",
    "nan(",
    "1e39",
    "-1e39",
    "1e-50",
    "1e400",
    "1e-400",
    "340282346638528859811704183484516925440",
    "123456789012345678901",
    "0.000001",
    "9.999999e-39",
    "1.17549435e-38",
    "7e-46",
    "3.4028235e38",
    "1,5",
    "1.5.2",
};

// T can't be deduced from the function passed in, so callers name it. Both readers get the same
// text and must agree on the error code, the place where they stopped and the value.
template <class T, class Portable>
void expectSameReading(Portable portable) {
    for (std::string_view text : TEXTS) {
        SCOPED_TRACE(std::string(text));
        const char* first = text.data();
        const char* last = text.data() + text.size();
        // from_chars leaves its output untouched on failure. Both start from a number that no text
        // holds, so a portable reader that writes something on failure is noticed.
        T expected = -123, actual = -123;
        const auto want = std::from_chars(first, last, expected);
        const auto got = portable(first, last, actual);
        EXPECT_EQ(got.ec, want.ec);
        // Compared as offsets, so a failure prints how many characters were consumed.
        EXPECT_EQ(got.ptr - first, want.ptr - first);
        // NaN is unequal even to itself, so it needs a check of its own.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(actual));
        else
            EXPECT_EQ(actual, expected);
    }
}

// Chosen for rounding and for the ends of the range. 2.5 and 0.125 are exact ties at 0 and 2
// decimals, while 1.005 is stored slightly below its written value and so gives 1.00, not 1.01.
// The largest, the smallest normal and the smallest subnormal double are here too.
const std::vector<double> VALUES = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    0.1,
    0.2,
    0.3,
    1.0 / 3.0,
    2.0 / 3.0,
    100.0,
    1234.5678,
    1e15,
    1.5e15,
    1e16,
    123456789012345678.0,
    1e-5,
    1.25e-6,
    5e-324,
    2.2250738585072014e-308,
    1.7976931348623157e308,
    9007199254740993.0,
    0.5,
    2.5,
    0.125,
    0.015,
    1.005,
    4.35,
    299792.458,
    -6.02214076e23,
    1e22,
    1e23,
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
};

// to_chars writes no terminating zero, so the string is cut at the returned end pointer.
std::string written(std::to_chars_result result, const char* buffer) {
    EXPECT_EQ(result.ec, std::errc());
    return std::string(buffer, static_cast<const char*>(result.ptr));
}

} // namespace

TEST(NumberCharsTest, PortableReadingMatchesTheLibraryForFloatAndDouble) {
    expectSameReading<float>(&engine::portable::floatFromChars);
    expectSameReading<double>(&engine::portable::doubleFromChars);
}

TEST(NumberCharsTest, PortableShortestAndFixedPrecisionWritingMatchesTheLibrary) {
    // Room for the longest output asked for: the largest double in fixed notation has 309 digits,
    // and a point and 17 decimals make 327 characters.
    char want[512], got[512];
    for (double value : VALUES) {
        SCOPED_TRACE(value);
        for (std::chars_format format : {std::chars_format::fixed, std::chars_format::scientific}) {
            EXPECT_EQ(written(engine::portable::doubleToChars(got, got + sizeof got, value, format), got),
                      written(std::to_chars(want, want + sizeof want, value, format), want));
            for (int precision : {0, 1, 2, 3, 6, 17}) {
                SCOPED_TRACE(precision);
                EXPECT_EQ(written(engine::portable::doubleToChars(got, got + sizeof got, value, format, precision), got),
                          written(std::to_chars(want, want + sizeof want, value, format, precision), want));
            }
        }
        // The float overload is called without a format, so the choice between fixed and
        // scientific notation is compared as well.
        const float single = static_cast<float>(value);
        EXPECT_EQ(written(engine::portable::floatToChars(got, got + sizeof got, single), got),
                  written(std::to_chars(want, want + sizeof want, single), want));
    }
}

// "1234.5" needs six characters and the buffer has four. As with the standard function, the end
// pointer must then be the end of the buffer.
TEST(NumberCharsTest, PortableWritingSaysWhenTheBufferIsTooSmall) {
    char small[4];
    const auto result = engine::portable::doubleToChars(small, small + sizeof small, 1234.5, std::chars_format::fixed);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
    EXPECT_EQ(result.ptr, small + sizeof small);
}
