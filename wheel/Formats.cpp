#include "wheel/Formats.h"

#include <cmath>
#include <charconv>
#include <system_error>

#include "wheel/NumParse.h"

namespace tarvex {

namespace {

// Adds one to the last digit of a string of decimal digits, carrying to the
// left; true when the carry runs out of the front (every digit was 9, or
// there are none).
bool AddOneCarries(std::string& digits) {
  for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
    if (*d != '9') {
      ++*d;
      return false;
    }
    *d = '0';
  }
  return true;
}

// Fractional digits written before rounding by hand. to_chars gives the
// decimal digits of the exact binary value, correctly rounded at this
// place; a long double that is not exactly halfway at the third decimal
// lies at least 2^-74 away from it, so 80 digits cannot turn a near-tie into
// a tie.
constexpr int kExactDigits = 80;

// v with minDecimals to maxDecimals decimals, rounded half away from zero on
// its exact value, no grouping, `sep` as the separator.
std::string FormatFixed(long double v, int minDecimals, int maxDecimals, char sep) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  const bool negative = std::signbit(v);
  const long double a = std::fabs(v);

  // to_chars, unlike printf, ignores the C locale, which a Qt program sets
  // from the environment (a comma there would break the parsing below).
  // The largest long double has 4933 whole digits.
  std::string digits(4933 + 1 + kExactDigits + 16, '\0');
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), a,
                                       std::chars_format::fixed, kExactDigits);
  if (ec != std::errc()) return "NAN";
  digits.resize(static_cast<size_t>(end - digits.data()));

  const size_t point = digits.find('.');
  if (point == std::string::npos) return "NAN";
  std::string whole = digits.substr(0, point);
  std::string frac = digits.substr(point + 1, static_cast<size_t>(maxDecimals));
  const bool roundUp = digits[point + 1 + static_cast<size_t>(maxDecimals)] >= '5';
  // Carry through the kept decimals, then the whole part.
  if (roundUp && AddOneCarries(frac) && AddOneCarries(whole)) whole.insert(whole.begin(), '1');
  while (static_cast<int>(frac.size()) > minDecimals && frac.back() == '0') frac.pop_back();

  const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                    frac.find_first_not_of('0') == std::string::npos;
  std::string out;
  if (negative && !zero) out.push_back('-');
  out += whole;
  out.push_back(sep);
  out += frac;
  return out;
}

}  // namespace

std::string FormatDiameter(float value, char sep) {
  return FormatFixed(static_cast<long double>(value), 1, 3, sep);
}

std::string BMPSizeText(int32_t ppi, float dia, char sep) {
  const long double s = static_cast<long double>(ppi) * static_cast<long double>(dia);
  const long double size = s * s / 8000000.0L;  // megabytes at one bit per pixel
  return FormatFixed(size, 1, 1, sep);
}

std::optional<std::string> BMPSizeEstimate(const EntryInput& in) {
  float dia = 0.0f;
  int32_t ppi = 0;
  if (!ParseDecimal(in.ODText, in.DecimalSep, dia) || !ParseInteger(in.PixInText, ppi))
    return std::nullopt;
  return BMPSizeText(ppi, dia, in.DecimalSep);
}

}  // namespace tarvex
