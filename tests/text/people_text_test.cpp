#include "text/people_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vordane {
namespace {

TEST(PeopleText, ControlsAreShownAndTextIsKept) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain 検査 A1", "plain 検査 A1"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x1B[31mred", "\\x1B[31mred"},
      {"line\nnext\r", "line\\x0Anext\\x0D"},
      {"del\x7F", "del\\x7F"},
      {"csi\xC2\x9B"
       "2J",
       "csi\\xC2\\x9B2J"},               // U+009B, the one-character CSI
      {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},  // U+00A0 is text
      {"cut\xC2", "cut\xC2"},
      // The bidirectional controls: from U+202A to U+202E, and from U+2066 to U+2069.
      {"rlo\xE2\x80\xAE" "cba", "rlo\\xE2\\x80\\xAEcba"},
      {"lre\xE2\x80\xAA" "x", "lre\\xE2\\x80\\xAAx"},
      {"lri\xE2\x81\xA6" "x\xE2\x81\xA9", "lri\\xE2\\x81\\xA6x\\xE2\\x81\\xA9"},
      {"dash\xE2\x80\x94", "dash\xE2\x80\x94"},  // U+2014 and U+2065 are text
      {"\xE2\x81\xA5\xE2\x80\xA9\xE2\x80\xAF", "\xE2\x81\xA5\xE2\x80\xA9\xE2\x80\xAF"},
      {"cut\xE2\x80", "cut\xE2\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(ForPeople(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vordane
