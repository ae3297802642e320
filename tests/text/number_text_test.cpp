#include "text/number_text.h"

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

// Integers and text are printf's own: no locale groups digits or changes them.
TEST(NumberText, IntegersAndTextFormatLikePrintfInEveryLocale) {
  CommaLocale locale;
  EXPECT_EQ(FormatC("#%02d %s", 3, "AB"), "#03 AB");
  EXPECT_EQ(FormatC("%02X,%01X,%08X", 1, 11, 0xC0FFEEu), "01,B,00C0FFEE");
  EXPECT_EQ(FormatC("%4d/%2d/%2d %d", 2024, 3, 14, -1234567), "2024/ 3/14 -1234567");
  EXPECT_EQ(FormatC("%lld %zu", -9000000000LL, std::size_t{4000000000u}), "-9000000000 4000000000");
  EXPECT_EQ(FormatC("%s", std::string(300, 'x').c_str()).size(), 300u);
  if (!locale.inForce()) GTEST_SKIP() << locale.missing();
}

std::string PrintfFixed(double value, int decimals, int width) {
  char text[2000];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

// FormatFixed against the C library's printf in the "C" locale: the widths and decimals the program
// shows ("%5.1f", "%5.2f", "%3.1f", "%3.2f", "%4.1f", "%.4f", and the decimals a form shows), signs,
// -0.0, exact ties (which printf rounds to even), values just beside them, and the extremes.
TEST(NumberText, FixedTextIsPrintfsInTheCLocale) {
  const double values[] = {0.0,
                           -0.0,
                           2.5,
                           -2.5,
                           0.5,
                           1.5,
                           3.5,
                           0.125,
                           0.375,
                           -0.125,
                           10.25,
                           20.0,
                           3.4,
                           99.95,
                           999.95,
                           0.05,
                           -0.04,
                           1e-5,
                           123456.789,
                           1e22,
                           1e300,
                           -1e300,
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           static_cast<double>(2.85f),
                           static_cast<double>(-2.85f),
                           static_cast<double>(0.05f),
                           static_cast<double>(std::numeric_limits<float>::max()),
                           static_cast<double>(std::numeric_limits<float>::denorm_min()),
                           std::nextafter(0.125, 1.0),
                           std::nextafter(0.125, 0.0),
                           std::nextafter(2.5, 0.0)};
  struct Form {
    int decimals;
    int width;
  };
  const Form forms[] = {{1, 5}, {2, 5}, {1, 3}, {2, 3}, {1, 4},  {4, 0},
                        {0, 0}, {2, 0}, {3, 0}, {6, 0}, {17, 0}, {1074, 0}};
  struct Case {
    double value;
    Form form;
    std::string printed;
  };
  std::vector<Case> cases;
  for (const double value : values) {
    for (const Form form : forms) cases.push_back({value, form, PrintfFixed(value, form.decimals, form.width)});
  }
  // A sweep over every kind of bit pattern, each shown with 0 to 6 decimals.
  std::mt19937_64 bits(29);
  for (int i = 0; i < 20000; ++i) {
    const double value = std::bit_cast<double>(bits());
    if (!std::isfinite(value)) continue;
    const Form form{i % 7, i % 3 == 0 ? 5 : 0};
    cases.push_back({value, form, PrintfFixed(value, form.decimals, form.width)});
    const double small = std::ldexp(value, -std::ilogb(value) + i % 40 - 20);  // 1e-6 to 1e6 or so
    cases.push_back({small, form, PrintfFixed(small, form.decimals, form.width)});
  }
  CommaLocale locale;
  for (const Case& c : cases) {
    ASSERT_EQ(FormatFixed(c.value, c.form.decimals, c.form.width), c.printed)
        << ShortestFloatText(static_cast<float>(c.value)) << " with " << c.form.decimals << " decimals";
  }
  EXPECT_EQ(FormatFixed(0.125, 2), "0.12");
  EXPECT_EQ(FormatFixed(2.5, 0), "2");
  EXPECT_EQ(FormatFixed(10.25, 1, 5), " 10.2");
}

// The values without digits are written the same way on every system (C libraries differ here).
TEST(NumberText, FixedTextOfTheValuesWithoutDigits) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(FormatFixed(inf, 1, 5), "  inf");
  EXPECT_EQ(FormatFixed(-inf, 2, 5), " -inf");
  EXPECT_EQ(FormatFixed(std::copysign(nan, 1.0), 1, 5), "  nan");
  EXPECT_EQ(FormatFixed(std::copysign(nan, -1.0), 2, 0), "-nan");
}

// Lengths around the formatter's first buffer: the text must come out whole, last character included.
TEST(NumberText, FormatsTextAroundTheFirstBufferSizeWhole) {
  for (const int width : {126, 127, 128, 129}) {
    SCOPED_TRACE(width);
    const std::string padded = FormatC("%*d", width, 7);
    EXPECT_EQ(padded, std::string(static_cast<std::size_t>(width) - 1, ' ') + "7");
    const std::string real = FormatFixed(0.5, width - 2);  // "0." and width - 2 decimals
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
  // Beyond the double range by its leading digit's place, not by the exponent alone.
  EXPECT_EQ(ParseLenientDouble("-1e999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseLenientDouble("+0.0001e313"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseLenientDouble("100000e-330"), 0.0);
  EXPECT_TRUE(std::signbit(ParseLenientDouble("-1e-999")));
  EXPECT_EQ(ParseLenientDouble("1e-320"), 1e-320);  // a subnormal is kept
  EXPECT_EQ(ParseLenientDouble("1" + std::string(400, '0') + "e-99999999999999999999"), 0.0);
  if (!locale.inForce()) GTEST_SKIP() << locale.missing();
}

// The nearest double, as correctly rounded as the exact decimal text of every value reads back.
TEST(NumberText, LenientRealsReadTheExactTextOfEveryDoubleBack) {
  std::mt19937_64 bits(29);
  for (int i = 0; i < 2000; ++i) {
    const double value = std::bit_cast<double>(bits());
    if (!std::isfinite(value)) continue;
    const std::string exact = FormatFixed(value, 1074);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(ParseLenientDouble(exact)), std::bit_cast<std::uint64_t>(value)) << exact;
  }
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
