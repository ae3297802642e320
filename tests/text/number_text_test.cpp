#include "text/number_text.h"

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string_view>

namespace vordane {
namespace {

// Puts a locale whose decimal separator is a comma in force for the test, when the machine has one (the
// last name is Windows' form). Without one the test runs in the C locale and then skips, naming the
// locales it looked for: what it is there to show was not shown.
class CommaLocale {
 public:
  CommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "de-DE"}) {
      if (std::setlocale(LC_ALL, name) && std::string_view(std::localeconv()->decimal_point) == ",") {
        inForce_ = true;
        return;
      }
    }
    std::setlocale(LC_ALL, "C");
  }
  ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
  bool inForce() const { return inForce_; }
  static const char* missing() { return "no locale with a decimal comma: de_DE.UTF-8, fr_FR.UTF-8, de_DE, de-DE"; }

 private:
  bool inForce_ = false;
};

TEST(NumberText, FormatsLikePrintfInTheCLocale) {
  CommaLocale locale;
  EXPECT_EQ(FormatC("%4.1f", 2.5), " 2.5");
  EXPECT_EQ(FormatC("step %d: %d   %5.1f %5.1f   %5.2f %5.2f", 1, 2, 10.25, 20.0, 2.85, 3.4),
            "step 1: 2    10.2  20.0    2.85  3.40");
  EXPECT_EQ(FormatC("#%02d %s", 3, "AB"), "#03 AB");
  EXPECT_EQ(FormatC("%02X,%01X", 1, 11), "01,B");
  EXPECT_EQ(FormatC("%s", std::string(300, 'x').c_str()).size(), 300u);
  if (!locale.inForce()) GTEST_SKIP() << locale.missing();
}

// Lengths around the formatter's first buffer: the text must come out whole, last character included.
TEST(NumberText, FormatsTextAroundTheFirstBufferSizeWhole) {
  for (const int width : {126, 127, 128, 129}) {
    SCOPED_TRACE(width);
    const std::string padded = FormatC("%*d", width, 7);
    EXPECT_EQ(padded, std::string(static_cast<std::size_t>(width) - 1, ' ') + "7");
    const std::string real = FormatC("%.*f", width - 2, 0.5);  // "0." and width - 2 decimals
    ASSERT_EQ(real.size(), static_cast<std::size_t>(width));
    EXPECT_EQ(real.substr(0, 3), "0.5");
    EXPECT_EQ(real.back(), '0');
  }
}

TEST(NumberText, LenientIntegers) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"42", 42},
      {"  -10", -10},
      {"+7x", 7},
      {"1.5", 1},
      {"", 0},
      {"-", 0},
      {"abc", 0},
      {"0x10", 0},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
      {"\t\r\n\v\f 5", 5},
      {"\xA0"
       "5",
       0},  // only the C locale's blanks are skipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseLenientInt(c.text), c.value);
  }
  EXPECT_EQ(ParseLenientInt(std::string(5000, '9')), 2147483647);
}

TEST(NumberText, LenientReals) {
  CommaLocale locale;
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"2.5", 2.5},  {" 2.87", 2.87}, {"-3", -3.0}, {".5", 0.5},  {"5.", 5.0},
      {"1e3", 1000}, {"1e", 1.0},     {"2,5", 2.0}, {"", 0.0},    {"-", 0.0},
      {".", 0.0},    {"0x10", 0.0},   {"inf", 0.0}, {"nan", 0.0}, {"1e-999", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(ParseLenientDouble(c.text), c.value);
  }
  EXPECT_TRUE(std::isinf(ParseLenientDouble("1e999")));
  EXPECT_DOUBLE_EQ(ParseLenientDouble(std::string(400, '1') + "e-400"), 0.1111111111111111);  // no overflow on the way
  if (!locale.inForce()) GTEST_SKIP() << locale.missing();
}

// What an input method types: full-width digits, signs, full stop, exponent letters and spaces.
TEST(NumberText, WideFormsReadAsTheirAsciiForms) {
  struct Case {
    const char* text;
    double real;
    std::int32_t integer;
  };
  const Case cases[] = {
      {"１５０．５", 150.5, 150},
      {"－２", -2.0, -2},
      {"\xE2\x88\x92"
       "３",
       -3.0, -3},  // U+2212 minus sign
      {"＋７", 7.0, 7},
      {"　　４２", 42.0, 42},  // ideographic spaces lead
      {"０１２３４５６７８９", 123456789.0, 123456789},
      {"１ｅ３", 1000.0, 1},
      {"２Ｅ－２", 0.02, 2},
      {"－．５", -0.5, 0},
      {"1５.2", 15.2, 15},       // mixed widths
      {"５ 0", 5.0, 5},          // a blank inside ends the number
      {"ａ５", 0.0, 0},          // other full-width letters are not part of a number
      {"\xEF\xBC", 0.0, 0},      // a cut sequence is left alone
      {"\xEF\xBC\x9A", 0.0, 0},  // U+FF1A (colon) lies just past the digits
      {"\xEF\xBC\x8F", 0.0, 0},  // U+FF0F (solidus) just before them
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(ParseLenientDouble(c.text), c.real);
    EXPECT_EQ(ParseLenientInt(c.text), c.integer);
  }
}

TEST(NumberText, NarrowingHoldsTheFloatRange) {
  EXPECT_EQ(NarrowToFloat(2.87), 2.87f);
  EXPECT_EQ(NarrowToFloat(1e300), std::numeric_limits<float>::max());
  EXPECT_EQ(NarrowToFloat(-ParseLenientDouble("1e999")), -std::numeric_limits<float>::max());
}

// A value is shown in the form's format when that text holds it exactly, else with the fewest digits that
// do; either way the text reads back to the same bits.
TEST(NumberText, FloatsAreShownWithTheDigitsTheyHold) {
  CommaLocale locale;
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {2.85f, 1, "2.85"},  // 2.8499999: "2.8" would be another value
      {2.85f, 2, "2.85"},
      {0.05f, 1, "0.05"},
      {0.05f, 2, "0.05"},
      {1e-3f, 1, "0.001"},
      {1e-3f, 2, "0.001"},
      {0.125f, 1, "0.125"},  // exact in binary, still more digits than one decimal
      {0.125f, 2, "0.125"},
      {0.1f, 1, "0.1"},
      {std::nextafter(0.1f, 1.0f), 1, "0.10000001"},
      {2.5f, 2, "2.50"},
      {22.0f, 1, "22.0"},
      {22.0f, 2, "22.00"},
      {0.0f, 1, "0.0"},
      {-0.0f, 1, "-0.0"},
      {-0.0f, 2, "-0.00"},
      {-1234.5f, 1, "-1234.5"},
      {1e10f, 1, "10000000000.0"},
      {3.4e38f, 1, "339999995214436424907732413799364296704.0"},  // every digit is the value's own
      {1e-30f, 1, "1e-30"},
      {1e-30f, 2, "1e-30"},
      {std::numeric_limits<float>::denorm_min(), 2, "1e-45"},
      {kInfinity, 1, "inf"},
      {-kInfinity, 2, "-inf"},
      {kNan, 1, "nan"},
      {-kNan, 2, "-nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = FormatFloatExact(c.value, c.decimals);
    EXPECT_EQ(text, c.text);
    if (std::isnan(c.value)) continue;
    float back = 0.0f;
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), back).ec, std::errc());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(c.value));
    if (std::isfinite(c.value)) {  // and so it does through the form's own reading
      EXPECT_EQ(std::bit_cast<std::uint32_t>(NarrowToFloat(ParseLenientDouble(text))),
                std::bit_cast<std::uint32_t>(c.value));
    }
  }
  if (!locale.inForce()) GTEST_SKIP() << locale.missing();
}

TEST(NumberText, ShortestFloatTexts) {
  CommaLocale locale;
  EXPECT_EQ(ShortestFloatText(0.1f), "0.1");
  EXPECT_EQ(ShortestFloatText(2.87f), "2.87");
  EXPECT_EQ(ShortestFloatText(1e-7f), "1e-07");
  EXPECT_EQ(ShortestFloatText(-0.0f), "-0");
  EXPECT_EQ(ShortestFloatText(std::numeric_limits<float>::infinity()), "inf");
  if (!locale.inForce()) GTEST_SKIP() << locale.missing();
}

}  // namespace
}  // namespace vordane
