#include "specset/spec_set.h"

#include <gtest/gtest.h>

namespace vordane {
namespace {

TEST(SpecSet, SlotLabelsCountFromOneInTwoDigits) {
  EXPECT_EQ(SlotLabel(0), "#01");
  EXPECT_EQ(SlotLabel(8), "#09");
  EXPECT_EQ(SlotLabel(kMaxModels - 1), "#20");
}

TEST(SpecSet, NamesAreCutWithoutSplittingAShiftJisCharacter) {
  struct Case {
    std::string typed;
    std::string stored;
  };
  const std::string seven = "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82\xA0";  // 14 bytes
  const Case cases[] = {
      {seven + "A", seven + "A"},   // exactly 15 bytes fit
      {seven + "\x82\xA0", seven},  // a 16th byte would split the eighth character
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
      {"", ""},
  };
  for (const Case& c : cases) {
    ModelSpec model;
    model.SetNameText(c.typed);
    EXPECT_EQ(model.NameText(), c.stored);
  }
  ModelSpec full;
  full.name.fill('Z');  // a name without NUL reads as all 16 bytes
  EXPECT_EQ(full.NameText().size(), 16u);
}

}  // namespace
}  // namespace vordane
