// NumberChars: std::from_chars and std::to_chars for floating point, also where the standard
// library lacks them (the browser build's libc++ has only the integer overloads). Where the
// library has them these are the library's; elsewhere they keep the same contracts.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <type_traits>
#include <version>

namespace engine {

// std::from_chars for float: no leading space or '+', the plain and the scientific decimal forms,
// "inf", "infinity" and "nan"; the result says where the number ends, invalid_argument when there
// is none, result_out_of_range when it does not fit.
std::from_chars_result floatFromChars(const char* first, const char* last, float& value);
std::from_chars_result doubleFromChars(const char* first, const char* last, double& value);

// std::from_chars for any number type: the library's for integers, the ones above for floating point.
template <class T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_same_v<T, float>)
        return floatFromChars(first, last, value);
    else if constexpr (std::is_same_v<T, double>)
        return doubleFromChars(first, last, value);
    else
        return std::from_chars(first, last, value);
}

// std::to_chars for double: the shortest digits that read back as value, in fixed or scientific
// form ("1.5e+15"), or with exactly precision digits after the point (correctly rounded). Only
// the fixed and scientific formats.
std::to_chars_result doubleToChars(char* first, char* last, double value, std::chars_format format);
std::to_chars_result doubleToChars(char* first, char* last, double value, std::chars_format format, int precision);
// std::to_chars for float without a format: the shortest digits that read back as value, in the
// shorter of the fixed and the scientific form (fixed when they tie).
std::to_chars_result floatToChars(char* first, char* last, float value);

// The implementations used where the library lacks the overloads, built everywhere so that the
// desktop's tests hold them to the library's results.
namespace portable {
std::from_chars_result floatFromChars(const char* first, const char* last, float& value);
std::from_chars_result doubleFromChars(const char* first, const char* last, double& value);
std::to_chars_result doubleToChars(char* first, char* last, double value, std::chars_format format);
std::to_chars_result doubleToChars(char* first, char* last, double value, std::chars_format format, int precision);
std::to_chars_result floatToChars(char* first, char* last, float value);
} // namespace portable

// The bits of a float, as std::bit_cast<uint32_t> gives them (which that libc++ lacks too).
inline uint32_t floatBits(float value) {
#ifdef __cpp_lib_bit_cast
    return std::bit_cast<uint32_t>(value);
#else
    return __builtin_bit_cast(uint32_t, value);
#endif
}

} // namespace engine
