// ParseInteger and ParseDecimal against a reference written from the rules
// of the entry boxes with the C library's strtoll and strtof.
//
// Input: byte 0 is the decimal separator when it is ',', otherwise the
// separator is '.'; the rest is the text.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "wheel/NumParse.h"

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Blanks, then an optional sign, then one or more digits and nothing else,
// in the signed 32-bit range.
std::optional<int32_t> ReferenceInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::string body(text.substr(i));
  size_t first = 0;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) first = 1;
  if (first == body.size()) return std::nullopt;
  for (size_t k = first; k < body.size(); ++k)
    if (!Digit(body[k])) return std::nullopt;
  errno = 0;
  const long long v = std::strtoll(body.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

// Blanks, an optional sign, digits with at most one separator (at least one
// digit), an optional exponent (e or E, optional sign, digits), blanks. The
// value is the nearest float; an infinite one, or zero from a text with a
// non-zero digit, is out of range.
std::optional<float> ReferenceDecimal(std::string_view text, char sep) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  const std::string_view s = text.substr(b, e - b);
  std::string c;  // the same number in the C locale's notation
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) c += s[i++];
  int digits = 0, seps = 0;
  bool nonZero = false;
  for (; i < s.size(); ++i) {
    if (Digit(s[i])) {
      ++digits;
      nonZero = nonZero || s[i] != '0';
      c += s[i];
    } else if (s[i] == sep && seps == 0) {
      ++seps;
      c += '.';
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    c += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) c += s[i++];
    int expDigits = 0;
    for (; i < s.size() && Digit(s[i]); ++i, ++expDigits) c += s[i];
    if (expDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  const float v = std::strtof(c.c_str(), nullptr);
  if (std::isinf(v) || (v == 0.0f && nonZero)) return std::nullopt;
  return v;
}

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char sep = data[0] == ',' ? ',' : '.';
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string shown(text);

  int32_t i = 123456789;
  const bool intOk = tarvex::ParseInteger(text, i);
  const std::optional<int32_t> intWant = ReferenceInteger(text);
  FUZZ_CHECK(intOk == intWant.has_value(), "ParseInteger(\"%s\") says %d", shown.c_str(), intOk);
  if (intOk)
    FUZZ_CHECK(i == *intWant, "ParseInteger(\"%s\") = %d, not %d", shown.c_str(), i, *intWant);
  else
    FUZZ_CHECK(i == 123456789, "ParseInteger(\"%s\") wrote %d on failure", shown.c_str(), i);

  float f = 42.5f;
  const bool decOk = tarvex::ParseDecimal(text, sep, f);
  const std::optional<float> decWant = ReferenceDecimal(text, sep);
  FUZZ_CHECK(decOk == decWant.has_value(), "ParseDecimal(\"%s\", '%c') says %d", shown.c_str(), sep,
             decOk);
  if (decOk)
    FUZZ_CHECK(Bits(f) == Bits(*decWant), "ParseDecimal(\"%s\", '%c') = %a, not %a", shown.c_str(),
               sep, f, *decWant);
  else
    FUZZ_CHECK(Bits(f) == Bits(42.5f), "ParseDecimal(\"%s\") wrote %a on failure", shown.c_str(), f);
  return 0;
}
