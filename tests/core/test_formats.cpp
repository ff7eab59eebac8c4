/*
 * Compares diameter and BMP size texts with exact expected strings, then checks the estimate made
 * from raw entry texts, and last that formatting and parsing ignore the process's numeric locale.
 * The table tests share no state. The locale test changes LOCPATH and LC_NUMERIC for the whole
 * process, so it must undo both before it returns.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include "wheel/Formats.h"
#include "wheel/NumParse.h"

using namespace tarvex;

namespace {

struct DiaCase {
  float value;
  char sep;
  const char* text;
};

TEST(FormatDiameter, Pattern) {
  // The float's stored value decides the rounding to three decimals, not the literal: 0.0625 is an
  // exact tie and gives 0.063, while 1.0005f lies below its tie and gives 1.000. Trailing zeros
  // then go, but one decimal stays, hence "1.0". A negative that rounds to zero loses its sign.
  const DiaCase cases[] = {
      {2.0f, '.', "2.0"},
      {0.5f, '.', "0.5"},
      {0.125f, '.', "0.125"},
      {1.5f, '.', "1.5"},
      {0.1234f, '.', "0.123"},
      {2.4f, '.', "2.4"},      // 2.40000009...
      {0.1f, '.', "0.1"},      // 0.100000001...
      {0.0625f, '.', "0.063"}, // exactly halfway: away from zero
      {0.0005f, '.', "0.001"}, // 0.000500000023...
      {0.0004f, '.', "0.0"},
      {0.3f, '.', "0.3"},      // 0.300000011...
      {1.0005f, '.', "1.0"},   // 1.00049996...: below the tie
      {9.9996f, '.', "10.0"},  // carry into the whole part
      {999.9999f, '.', "1000.0"},
      {12345.25f, '.', "12345.25"},
      {0.0f, '.', "0.0"},
      {-1.5f, '.', "-1.5"},
      {-0.0001f, '.', "0.0"},
      {-0.0625f, '.', "-0.063"},
      {2.0f, ',', "2,0"},
      {0.125f, ',', "0,125"},
      {1e10f, '.', "10000000000.0"},
      {std::numeric_limits<float>::quiet_NaN(), '.', "NAN"},
      {std::numeric_limits<float>::infinity(), '.', "INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDiameter(c.value, c.sep), c.text) << c.value;
}

TEST(FormatDiameter, LargestFloatIsWrittenInFull) {
  // The whole part has 39 digits, too many for a 64-bit integer.
  const std::string s = FormatDiameter(std::numeric_limits<float>::max(), '.');
  EXPECT_EQ(s, "340282346638528859811704183484516925440.0");
}

struct SizeCase {
  int32_t ppi;
  float dia;
  char sep;
  const char* text;
};

TEST(BMPSizeText, Estimates) {
  // The expected values follow (ppi * dia)² / 8 / 1,000,000, to one decimal: 1200 * 2.0 = 2400,
  // squared 5,760,000, over 8 is 720,000, so 0.72 and "0.7". The last row squares 10^9, far beyond
  // 32 bits.
  const SizeCase cases[] = {
      {1200, 2.0f, '.', "0.7"},     // 0.72
      {12000, 2.4f, '.', "103.7"},  // 103.68...
      {12000, 2.4f, ',', "103,7"},
      {0, 2.0f, '.', "0.0"},
      {1200, 0.0f, '.', "0.0"},
      {2000, 1.0f, '.', "0.5"},     // exactly 0.5
      {1000, 1.0f, '.', "0.1"},     // 0.125
      {1000, 0.6f, '.', "0.0"},     // 0.0450000...
      {2000, 0.5f, '.', "0.1"},     // 0.125
      {20000, 1.0f, '.', "50.0"},
      {-1200, 2.0f, '.', "0.7"},    // squared
      {633, 1.0f, '.', "0.1"},      // 0.0500861...
      {632, 1.0f, '.', "0.0"},      // 0.049928
      {4000, 0.75f, '.', "1.1"},    // 1.125
      {1000000, 1000.0f, '.', "125000000000.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(BMPSizeText(c.ppi, c.dia, c.sep), c.text) << c.ppi << " " << c.dia;
}

// The estimate of the entries: the outer diameter with the entries' own
// separator; none as soon as either text does not parse.
TEST(BMPSizeText, FromEntries) {
  EntryInput in;
  in.DecimalSep = ',';
  in.ODText = "2,4";
  in.PixInText = "12000";
  in.IDText = "no number";  // not part of the estimate
  EXPECT_EQ(BMPSizeEstimate(in), std::optional<std::string>("103,7"));
  in.ODText = "2.4";
  EXPECT_EQ(BMPSizeEstimate(in), std::nullopt);
  // With the diameter valid again, only PixInText can be the cause of the missing estimate.
  in.ODText = "2,4";
  in.PixInText = "12000.0";
  EXPECT_EQ(BMPSizeEstimate(in), std::nullopt);
}

// A Qt program takes the C library's numeric locale from the environment;
// the formats and parsers must not follow it. The test builds a locale whose
// decimal point is a comma (LC_NUMERIC only, a few milliseconds).
TEST(NumberTexts, IgnoreTheCLibraryLocale) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("tarvex-locale-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream src(dir / "comma.src");
    src << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n";
  }
  const std::string cmd = "localedef -c -i '" + (dir / "comma.src").string() + "' -f ANSI_X3.4-1968 '" +
                          (dir / "xx_COMMA").string() + "' >/dev/null 2>&1";
  (void)std::system(cmd.c_str());
  const char* oldLocPath = std::getenv("LOCPATH");
  // Copied, since the setenv below may invalidate the pointer from getenv.
  const std::string saved = oldLocPath ? oldLocPath : "";
  setenv("LOCPATH", dir.c_str(), 1);
  const bool haveLocale = std::setlocale(LC_NUMERIC, "xx_COMMA") != nullptr;
  // The checks inside are EXPECT, not ASSERT: an early return would skip the restoring steps
  // below.
  if (haveLocale) {
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    EXPECT_STREQ(probe, "2,5");  // the locale is in force
    EXPECT_EQ(FormatDiameter(2.0f, '.'), "2.0");
    EXPECT_EQ(FormatDiameter(0.1234f, '.'), "0.123");
    EXPECT_EQ(BMPSizeText(12000, 2.4f, '.'), "103.7");
    EXPECT_EQ(BMPSizeText(12000, 2.4f, ','), "103,7");
    float value = 0;
    EXPECT_TRUE(ParseDecimal("2.5", '.', value));
    EXPECT_EQ(value, 2.5f);
    EXPECT_FALSE(ParseDecimal("2.5", ',', value));
    std::setlocale(LC_NUMERIC, "C");
  }
  if (oldLocPath)
    setenv("LOCPATH", saved.c_str(), 1);
  else
    unsetenv("LOCPATH");
  // With an error code, a failed removal does not throw.
  std::error_code ec;
  fs::remove_all(dir, ec);
  // Skipping returns from the test, so it comes after the cleanup.
  if (!haveLocale) GTEST_SKIP() << "localedef could not build a comma locale";
}

}  // namespace
