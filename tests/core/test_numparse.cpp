/*
 * Runs tables of texts through the integer and decimal parsers, then checks the rounding that
 * turns an integer times a float into a whole number. A parser must report failure and leave its
 * output as it was, so each table row starts from a marker value and compares both the result and
 * the output. The rounding tests pin ties to even, saturation at the 64-bit limits and products
 * that float could not hold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "wheel/NumParse.h"

using namespace tarvex;

namespace {

// No table row expects this value, so a write made for a refused text shows up.
constexpr int32_t kUntouched = 0x5A5A5A5A;

struct IntCase {
  const char* text;
  bool ok;
  int32_t value;
};

TEST(ParseInteger, Table) {
  const IntCase cases[] = {
      {"0", true, 0},
      {"1200", true, 1200},
      {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN},
      {"-2147483649", false, 0},
      {"99999999999999999999999", false, 0},
      {"000000000000000000000012", true, 12},
      {"   42", true, 42},
      {"  -12", true, -12},
      {"+7", true, 7},
      {"-0", true, 0},
      {"42 ", false, 0},  // trailing blank
      {" ", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"- 1", false, 0},
      {"--1", false, 0},
      {"0x10", false, 0},
      {"$10", false, 0},
      {"1e3", false, 0},
      {"2.5", false, 0},
      {"12a", false, 0},
      {"\t5", false, 0},
      {"1 to 8", false, 0},  // an error text shown in a box
      {" > 0", false, 0},
  };
  for (const auto& c : cases) {
    int32_t out = kUntouched;
    EXPECT_EQ(ParseInteger(c.text, out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.ok ? c.value : kUntouched) << '"' << c.text << '"';
  }
}

TEST(ParseInteger, EmbeddedNulIsRefused) {
  int32_t out = kUntouched;
  // The explicit length 4 carries the NUL into the view; without it the text would end at "12" and
  // parse. The literal is split in two because "\03" would be read as a single octal escape.
  EXPECT_FALSE(ParseInteger(std::string_view("12\0" "3", 4), out));
  EXPECT_EQ(out, kUntouched);
}

struct DecCase {
  const char* text;
  // The one decimal separator accepted for the row: "2.5" is refused when this is a comma.
  char sep;
  bool ok;
  float value;
};

TEST(ParseDecimal, Table) {
  // Texts up to about 3.402823567e38 still round down to this value; 3.40282357e38 lies just past
  // that halfway point and would become infinity.
  const float kMax = std::numeric_limits<float>::max();
  const DecCase cases[] = {
      {"2.0", '.', true, 2.0f},
      {"0.1", '.', true, 0.1f},
      {"2.4", '.', true, 2.4f},
      {"  2.5  ", '.', true, 2.5f},
      {"-1.5", '.', true, -1.5f},
      {"+1.5", '.', true, 1.5f},
      {".5", '.', true, 0.5f},
      {"5.", '.', true, 5.0f},
      {"7", '.', true, 7.0f},
      {"1e3", '.', true, 1000.0f},
      {"1E+3", '.', true, 1000.0f},
      {"25e-1", '.', true, 2.5f},
      {"2,5", ',', true, 2.5f},
      {"2,5", '.', false, 0},
      {"2.5", ',', false, 0},
      {"1.2.3", '.', false, 0},
      {".", '.', false, 0},
      {"e3", '.', false, 0},
      {"1e", '.', false, 0},
      {"1e+", '.', false, 0},
      {"1 e3", '.', false, 0},
      {"- 1", '.', false, 0},
      {"", '.', false, 0},
      {" ", '.', false, 0},
      {"inf", '.', false, 0},
      {"-infinity", '.', false, 0},
      {"nan", '.', false, 0},
      {"NaN", '.', false, 0},
      {"0x10", '.', false, 0},
      {"0x1p3", '.', false, 0},
      {"1e39", '.', false, 0},             // beyond single precision
      {"-1e39", '.', false, 0},
      {"3.4028235e38", '.', true, kMax},   // rounds to the largest float
      {"3.40282357e38", '.', false, 0},    // rounds to infinity
      {"1e-50", '.', false, 0},            // non-zero text that rounds to zero
      {"0e-50", '.', true, 0.0f},
      {"1e99999999999999999999", '.', false, 0},
      {" > 0.1", '.', false, 0},           // an error text shown in a box
      {"2.0f", '.', false, 0},
  };
  for (const auto& c : cases) {
    float out = -123.0f;
    EXPECT_EQ(ParseDecimal(c.text, c.sep, out), c.ok) << '"' << c.text << "\" sep " << c.sep;
    if (c.ok)
      EXPECT_EQ(out, c.value) << '"' << c.text << '"';
    else
      EXPECT_EQ(out, -123.0f) << '"' << c.text << '"';
  }
}

// The text exceeds 1 + 2^-24 by about 1.1e-19, far less than a double's step of 2.2e-16 at 1, so a
// double would land exactly on the tie and lose the tail that decides it.
TEST(ParseDecimal, RoundsOnceToNearestFloat) {
  // Halfway between 1 and the next float, plus a tail: a double-then-float
  // conversion would round to 1.
  float out = 0;
  ASSERT_TRUE(ParseDecimal("1.00000005960464477550", '.', out));
  EXPECT_EQ(out, std::nextafter(1.0f, 2.0f));
  // Far too many digits still parse.
  ASSERT_TRUE(ParseDecimal("0." + std::string(5000, '0') + "1e5000", '.', out));
  // The digit 1 stands at place 5001 after the point, so its 1e-5001 times 1e5000 is 0.1. Digits
  // and exponent must be weighed together, as either alone is out of range.
  EXPECT_EQ(out, 0.1f);
}

TEST(RoundHalfEven, TiesAndSaturation) {
  EXPECT_EQ(RoundHalfEven(0.5L), 0);
  EXPECT_EQ(RoundHalfEven(1.5L), 2);
  EXPECT_EQ(RoundHalfEven(2.5L), 2);
  EXPECT_EQ(RoundHalfEven(-2.5L), -2);
  EXPECT_EQ(RoundHalfEven(28800.5L), 28800);
  EXPECT_EQ(RoundHalfEven(28801.5L), 28802);
  EXPECT_EQ(RoundHalfEven(1e30L), INT64_MAX);
  EXPECT_EQ(RoundHalfEven(-1e30L), INT64_MIN);
  // With a 64-bit mantissa the literal is an exact tie, and its even neighbour 2^63 is one more
  // than INT64_MAX, so the limit has to hold for the rounded value too.
  EXPECT_EQ(RoundHalfEven(9223372036854775807.5L), INT64_MAX);  // rounds up to 2^63
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<long double>::infinity()), INT64_MAX);
  // NaN compares false with both limits, so saturation alone would not settle it.
  EXPECT_EQ(RoundHalfEven(std::nanl("")), 0);
}

TEST(ImageSide, ExactProductTiesToEven) {
  EXPECT_EQ(ImageSide(12000, 2.4f), 28800);  // 28800.0011...
  EXPECT_EQ(ImageSide(12001, 2.4f), 28802);  // 28802.4...
  EXPECT_EQ(ImageSide(1200, 2.0f), 2400);
  EXPECT_EQ(ImageSide(57601, 0.5f), 28800);  // exactly 28800.5
  EXPECT_EQ(ImageSide(57603, 0.5f), 28802);  // exactly 28801.5
  EXPECT_EQ(ImageSide(300, 0.125f), 38);     // 37.5
  EXPECT_EQ(ImageSide(300, 0.375f), 112);    // 112.5
  EXPECT_EQ(ImageSide(INT32_MAX, std::numeric_limits<float>::max()), INT64_MAX);
  // 16777217 is not a float: (float)16777217 is 16777216, so a rounding of
  // the product in float or double would show here.
  EXPECT_EQ(ImageSide(3, 0.1f), 0);  // 0.30000000447...
  // The product is 2147483903 less 2^-23. Floats of this size are 256 apart, so a product rounded
  // in float would give 2147483904.
  EXPECT_EQ(ImageSide(INT32_MAX, 1.0f + 1.0f / 8388608.0f), 2147483903);
}

}  // namespace
