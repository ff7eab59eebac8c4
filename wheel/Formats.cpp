#include "wheel/Formats.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace tarvex {

namespace {

// Fractional digits printed before rounding by hand. printf gives the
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

  const int len = std::snprintf(nullptr, 0, "%.*Lf", kExactDigits, a);
  if (len <= 0) return "NAN";
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  std::snprintf(buf.data(), buf.size(), "%.*Lf", kExactDigits, a);
  std::string digits(buf.data(), static_cast<size_t>(len));

  const size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string frac = digits.substr(point + 1, static_cast<size_t>(maxDecimals));
  const bool roundUp = digits[point + 1 + static_cast<size_t>(maxDecimals)] >= '5';
  if (roundUp) {
    // Carry through the kept decimals, then the whole part.
    int i = static_cast<int>(frac.size()) - 1;
    for (; i >= 0; --i) {
      if (frac[i] == '9') {
        frac[i] = '0';
      } else {
        ++frac[i];
        break;
      }
    }
    if (i < 0) {
      int j = static_cast<int>(whole.size()) - 1;
      for (; j >= 0; --j) {
        if (whole[j] == '9') {
          whole[j] = '0';
        } else {
          ++whole[j];
          break;
        }
      }
      if (j < 0) whole.insert(whole.begin(), '1');
    }
  }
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

}  // namespace tarvex
