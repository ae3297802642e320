#include "specset/spec_csv.h"

#include <gtest/gtest.h>

namespace vordane {
namespace {

TEST(SpecCsv, FreshDocumentGivesTwentyNumberedLines) {
  std::string expected;
  for (int i = 1; i <= 20; ++i) expected += std::to_string(i) + ",,\r\n";
  EXPECT_EQ(WriteSpecCsv(SpecSet{}), expected);
}

TEST(SpecCsv, ModelsInUseWithNameAndComment) {
  SpecSet set;
  set.modelCount = 3;
  set.models[0].SetNameText("ABCDEFGHIJKLMNO");  // 15 bytes, whole
  set.models[1].SetNameText("\x8B\x40\x8E\xED");
  set.models[1].name[10] = 'Z';  // nothing after the NUL is written
  set.models[1].comment = "a,b";
  set.models[2].comment = "say \"hi\"\r\nnext\nlast";
  set.models[5].SetNameText("unused");
  EXPECT_EQ(WriteSpecCsv(set),
            "1,ABCDEFGHIJKLMNO,\r\n"
            "2,\x8B\x40\x8E\xED,\"a,b\"\r\n"
            "3,,\"say \"\"hi\"\"\r\nnext\r\nlast\"\r\n");
}

// A line break alone, with no comma or quote beside it, still needs the quotes: without them the
// comment's second line would read as a record of its own.
TEST(SpecCsv, LineBreakAloneIsQuoted) {
  struct Case {
    const char* comment;
    const char* line;
  };
  const Case cases[] = {
      {"first\r\nsecond", "1,N,\"first\r\nsecond\"\r\n"},
      {"first\nsecond", "1,N,\"first\r\nsecond\"\r\n"},
      {"first\rsecond", "1,N,\"first\rsecond\"\r\n"},
      {"plain text", "1,N,plain text\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    SpecSet set;
    set.modelCount = 1;
    set.models[0].SetNameText("N");
    set.models[0].comment = c.comment;
    EXPECT_EQ(WriteSpecCsv(set), c.line);
  }
}

}  // namespace
}  // namespace vordane
