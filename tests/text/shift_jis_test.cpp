/*
 * Pins the exact bytes that ToShiftJis gives and the text that FromShiftJis gives back. Encoding
 * yields either the bytes or an empty optional with the refused character, while decoding has no
 * failure result and marks bad bytes with U+FFFD. The best-fit characters are checked in the
 * encoding direction only.
 */
#include "text/shift_jis.h"

#include <gtest/gtest.h>

namespace vordane {
namespace {

TEST(ShiftJis, CodePageCharactersRoundTrip) {
  struct Case {
    const char* utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {"～", "\x81\x60"},            // the code page's wave dash form
      {"①", "\x87\x40"},             // NEC extension
      {"髙", "\xFB\xFC"},            // IBM extension
      {"ｶﾀｶﾅ", "\xB6\xC0\xB6\xC5"},  // half-width katakana
      {"機種AB",
       "\x8B\x40\x8E\xED"
       "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const auto encoded = ToShiftJis(QString::fromUtf8(c.utf8));
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(*encoded, c.bytes);
    EXPECT_EQ(FromShiftJis(c.bytes), QString::fromUtf8(c.utf8));
  }
}

TEST(ShiftJis, TypedTextGetsBestFitForms) {
  EXPECT_EQ(ToShiftJis(QString::fromUtf8("−")), std::string("\x81\x7C"));  // U+2212 minus sign
  EXPECT_EQ(ToShiftJis(QString::fromUtf8("¥")), std::string("\x5C"));
  EXPECT_EQ(ToShiftJis(QString::fromUtf8("‾")), std::string("\x7E"));
}

TEST(ShiftJis, CharacterWithoutAFormIsRefusedAndNamed) {
  for (const char* text : {"caf\xC3\xA9", "\xE2\x82\xAC", "ok\xF0\x9F\x98\x80"}) {
    SCOPED_TRACE(text);
    QString refused;
    EXPECT_FALSE(ToShiftJis(QString::fromUtf8(text), &refused).has_value());
    // Needed beside the next check, since every string ends with an empty one.
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(text).endsWith(refused));
  }
}

TEST(ShiftJis, DecodingReplacesBadBytesAndGoesOn) {
  // The literal is split because "\x80B" would be read as one longer hex escape. The B must
  // survive: a bad byte uses up only itself.
  EXPECT_EQ(FromShiftJis("A\x80"
                         "B"),
            QString::fromUtf8("A\xEF\xBF\xBD"
                              "B"));
  EXPECT_EQ(FromShiftJis("AB\x82"), QString::fromUtf8("AB\xEF\xBF\xBD"));  // lead byte at the end
  EXPECT_EQ(FromShiftJis(std::string("\x82\xA0\x82\xA2", 4)), QString::fromUtf8("あい"));
}

}  // namespace
}  // namespace vordane
