// Number parsing and rounding shared by the entry rules, the settings file,
// the size estimate and printing.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarvex {

// Integer entry: the whole text is a whole decimal number in the signed
// 32-bit range, optionally preceded by blanks and one sign ("  -12", "+7").
// Fails on an empty text, any other character (trailing blanks, hex, a
// decimal point) or a value out of range. On failure `out` is not written.
[[nodiscard]] bool ParseInteger(std::string_view text, int32_t& out);

// Decimal entry: optional blanks, optional sign, digits with at most one
// decimal separator `sep` (at least one digit in all), an optional exponent
// (e or E, optional sign, digits), optional blanks. The value is rounded once
// to the nearest single-precision number. Fails on an empty text, "inf",
// "nan", hex, any other separator or character, and on a value beyond the
// range of single precision (including underflow to zero of a non-zero
// text). On failure `out` is not written.
[[nodiscard]] bool ParseDecimal(std::string_view text, char sep, float& out);

// Round to the nearest integer, ties to even, at extended precision;
// saturates at the int64 range.
[[nodiscard]] int64_t RoundHalfEven(long double v);

// The image side: ppi times the single-precision diameter, the product exact
// at extended precision, rounded to nearest with ties to even.
// 12000 x 2.4f = 28800.0011... -> 28800.
[[nodiscard]] int64_t ImageSide(int32_t ppi, float dia);

}  // namespace tarvex
