#include "wheel/NumParse.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace tarvex {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseInteger(std::string_view text, int32_t& out) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return false;
  // Accumulate the magnitude in 64 bits and stop as soon as it passes the
  // 32-bit range, so a long run of digits cannot overflow.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit) return false;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(value);
  return true;
}

bool ParseDecimal(std::string_view text, char sep, float& out) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  size_t end = n;
  while (end > i && text[end - 1] == ' ') --end;

  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // Check the characters here, then hand a normalised copy ('.' as the
  // separator, no sign) to from_chars, which rounds once to the nearest
  // float. from_chars alone would also take "inf", "nan" and other forms.
  std::string norm;
  norm.reserve(end - i);
  size_t digits = 0;
  bool seenSep = false;
  for (; i < end; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      ++digits;
      norm.push_back(c);
    } else if (c == sep && !seenSep) {
      seenSep = true;
      norm.push_back('.');
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    norm.push_back('e');
    ++i;
    if (i < end && (text[i] == '+' || text[i] == '-')) norm.push_back(text[i++]);
    size_t expDigits = 0;
    for (; i < end && IsDigit(text[i]); ++i, ++expDigits) norm.push_back(text[i]);
    if (expDigits == 0) return false;
  }
  if (i != end) return false;

  float value = 0.0f;
  const char* first = norm.data();
  const char* last = first + norm.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // result_out_of_range covers both overflow and a non-zero text that
  // rounds to zero.
  if (ec != std::errc() || ptr != last || !std::isfinite(value)) return false;
  out = negative ? -value : value;
  return true;
}

int64_t RoundHalfEven(long double v) {
  if (std::isnan(v)) return 0;
  // 2^63 is exact in long double; everything at or beyond it saturates.
  constexpr long double kTwo63 = 9223372036854775808.0L;
  const long double r = std::nearbyint(v);
  if (r >= kTwo63) return std::numeric_limits<int64_t>::max();
  if (r < -kTwo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

int64_t ImageSide(int32_t ppi, float dia) {
  // A 32-bit integer times a 24-bit mantissa fits the 64-bit mantissa of
  // long double, so the product is exact.
  return RoundHalfEven(static_cast<long double>(ppi) * static_cast<long double>(dia));
}

}  // namespace tarvex
