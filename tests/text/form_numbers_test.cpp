/*
 * Pins down how numbers typed into a form are read and how floats are shown in it. Reading is
 * strict: apart from blanks around it, the whole text has to be one number, and a number beyond
 * the type's range gives no value but sets a flag. Floats are compared bit for bit, and the last
 * test feeds the shown text back into the reader to tie the two directions together.
 */
#include "text/form_numbers.h"
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace vordane {
namespace {

// 0.0 == -0.0 holds for floats, but their bits are 0x00000000 and 0x80000000, so comparing bits
// also checks the sign of a zero such as the one read from "-1e-999".
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(FormNumbers, WholeIntegersOnly) {
  const std::pair<std::string, std::optional<std::int32_t>> cases[] = {
      {"250", 250},
      {"  -10\t", -10},
      {"+3", 3},
      {"\xEF\xBC\x8D\xEF\xBC\x92\xEF\xBC\x90", -20},  // full-width minus and digits
      {"\xE3\x80\x80" "7", 7},                        // an ideographic space before it
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"2147483648", std::nullopt},
      {std::string(30, '9'), std::nullopt},
      {"1.5", std::nullopt},
      {"7x", std::nullopt},
      {"1 2", std::nullopt},
      {"- 1", std::nullopt},
      {"+-1", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseFormInt(text), value) << text;
  // Beyond the range is told apart from text that is no number.
  for (const std::string& text : {std::string("2147483648"), std::string("-2147483649"), std::string(30, '9')}) {
    bool outOfRange = false;
    EXPECT_EQ(ParseFormInt(text, &outOfRange), std::nullopt);
    EXPECT_TRUE(outOfRange) << text;
  }
  bool outOfRange = false;
  EXPECT_EQ(ParseFormInt("7x", &outOfRange), std::nullopt);
  EXPECT_FALSE(outOfRange);
}

TEST(FormNumbers, WholeRealsAreTheNearestFloat) {
  // The largest float is exactly the 39-digit integer in the table, so that row has to be
  // accepted.
  const float kLargest = std::numeric_limits<float>::max();
  const std::pair<std::string, std::optional<float>> cases[] = {
      {"2.85", 2.85f},
      {" 22.0 ", 22.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"-1.5e2", -150.0f},
      {"2E-3", 0.002f},
      {"\xEF\xBC\x91\xEF\xBC\x95\xEF\xBC\x90\xEF\xBC\x8E\xEF\xBC\x95", 150.5f},
      // Just above the midpoint of 1 and the next float: a double narrowed again would give 1.
      {"1.000000059604644775390625000001", std::nextafter(1.0f, 2.0f)},
      {"340282346638528859811704183484516925440", kLargest},
      {"-340282346638528859811704183484516925440.0", -kLargest},
      {"1e-999", 0.0f},
      {"-1e-999", -0.0f},
      {"0." + std::string(500, '0') + "1", 0.0f},
      {"1O0", std::nullopt},
      {"12,5", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"0x1p3", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"2.5.1", std::nullopt},
  };
  // 1e39 still fits a double, so the range that counts is the float's. Too small is no error:
  // "1e-999" in the table reads as zero.
  for (const std::string& text : {std::string("1e39"), std::string("-1e999"), std::string("1e100000"), std::string(41, '9')}) {
    bool outOfRange = false;
    EXPECT_EQ(ParseFormFloat(text, &outOfRange), std::nullopt);
    EXPECT_TRUE(outOfRange) << text;
  }
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    const std::optional<float> read = ParseFormFloat(text);
    // Has to end the test on a mismatch, since *value below needs the row to hold a number.
    ASSERT_EQ(read.has_value(), value.has_value());
    if (read) {
      EXPECT_EQ(Bits(*read), Bits(*value));
    }
  }
}

// The editor's limit boxes: one decimal padded as "%4.1f" pads when that is the value, else its digits.
TEST(FormNumbers, ABoxShowsOneDecimalOnlyWhenThatIsTheValue) {
  // 2.5 is padded to four characters, while "nan" stays at three. 2.85 with one decimal would read
  // back as another float, so its own digits are shown.
  const std::pair<float, const char*> cases[] = {
      {2.5f, " 2.5"},
      {22.0f, "22.0"},
      {-0.0f, "-0.0"},
      {0.0f, " 0.0"},
      {2.85f, "2.85"},
      {0.05f, "0.05"},
      {1e-3f, "0.001"},
      {0.125f, "0.125"},
      {1e-30f, "1e-30"},
      {3.4e38f, "339999995214436424907732413799364296704.0"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const auto& [value, shown] : cases) {
    EXPECT_EQ(FormatFloatExact(value, 1, 4), shown);
    // What is shown reads back as the same bits, where it is a number at all.
    if (std::isfinite(value)) {
      // The blank that pads " 2.5" goes into the reader as well, so this also relies on
      // ParseFormFloat skipping leading blanks.
      EXPECT_EQ(Bits(*ParseFormFloat(FormatFloatExact(value, 1, 4))), Bits(value)) << shown;
    }
  }
}

}  // namespace
}  // namespace vordane
