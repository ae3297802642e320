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
  };
  for (const Case& c : cases) EXPECT_EQ(ForPeople(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vordane
