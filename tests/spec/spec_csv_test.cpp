/*
 * Compares the whole text from WriteSpecCsv with the exact bytes expected, first for a default
 * SpecSet and then for one with three models in use.
 */
#include "spec/spec_csv.h"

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
  // Quotes are doubled, a lone \n becomes \r\n and an existing \r\n stays as it is.
  set.models[2].comment = "say \"hi\"\r\nnext\nlast";
  set.models[5].SetNameText("unused");
  EXPECT_EQ(WriteSpecCsv(set),
            "1,ABCDEFGHIJKLMNO,\r\n"
            "2,\x8B\x40\x8E\xED,\"a,b\"\r\n"
            "3,,\"say \"\"hi\"\"\r\nnext\r\nlast\"\r\n");
}

}  // namespace
}  // namespace vordane
