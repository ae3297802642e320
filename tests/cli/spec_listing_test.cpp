/*
 * Compares the text SpecListing returns for a SpecSet with expected strings. Two cases match the
 * whole listing, so a changed space, label or line order fails them; the third searches for
 * fragments and for a raw ESC. Each case builds its own set, with names and comments given as
 * Shift_JIS bytes and expected back as UTF-8.
 */
#include "cli/spec_listing.h"

#include <gtest/gtest.h>

#include "tests/specset/spec_fixtures.h"

namespace vordane::cli {
namespace {

TEST(SpecListing, WorkedExample) {
  EXPECT_EQ(SpecListing(test::WorkedExampleSet()),
            "models in use: 1\n"
            "\n"
            "model 1: \"AB\"\n"
            "  packing count: 100\n"
            "  comment: x\n"
            "  steps in use: 1\n"
            "  step 1: AUTO ON\n"
            "    power supply: 0\n"
            "    delay: 500 ms\n"
            "    current: 10 to 20 mA\n"
            "    voltage: 2.5 to 3.5 V\n"
            "    power outputs: OUT0\n"
            "    switch inputs: none\n"
            "    LED outputs: OUT1 OUT2\n");
}

TEST(SpecListing, TextMethodsAndFlagsAsTheEditorShowsThem) {
  SpecSet set;
  set.modelCount = 2;
  // The literal is split because a hex escape takes every hex digit after it: joined, \xED and A
  // would read as the single escape \xEDA.
  set.models[0].SetNameText(
      "\x8B\x40\x8E\xED"
      "A");  // 機種A
  // CR LF counts as one line break, and the second line is indented 11 columns to start under the
  // text after "  comment: ".
  set.models[0].comment = "first\r\n\x8C\x9F\x8D\xB8";
  set.models[0].stepCount = 2;
  StepSpec& first = set.models[0].steps[0];
  // -1 and, in the second step, 7 have no method text, so the number itself is listed.
  first.method = -1;
  first.powerSupply = 2;
  first.currentLow = 0.1f;
  first.currentHigh = 2.87f;
  first.voltageLow = -0.0f;
  first.voltageHigh = 1e-7f;
  first.switchInputs = {0, 0, 0, 0, 0, 0, 0, 0, 2};  // any byte but 0 counts as set
  // Entries 2, 5 and 8 are set and give OUT2A, OUT5A and OUT8A.
  first.ledOutputs = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  set.models[0].steps[1].method = 7;
  // Power output i is labelled OUT followed by 3 * i, so entries 0, 1 and 2 give OUT0, OUT3 and
  // OUT6.
  set.models[0].steps[1].powerOutputs = {1, 1, 1};
  // Index 3 lies beyond modelCount 2, so this name must not appear, while the untouched models[1]
  // is still listed with an empty name.
  set.models[3].SetNameText("unused");
  EXPECT_EQ(SpecListing(set),
            "models in use: 2\n"
            "\n"
            "model 1: \"機種A\"\n"
            "  packing count: 0\n"
            "  comment: first\n"
            "           検査\n"
            "  steps in use: 2\n"
            "  step 1: -1\n"
            "    power supply: 2\n"
            "    delay: 0 ms\n"
            "    current: 0.1 to 2.87 mA\n"
            "    voltage: -0 to 1e-07 V\n"
            "    power outputs: none\n"
            "    switch inputs: IN8\n"
            "    LED outputs: OUT2A OUT5A OUT8A\n"
            "  step 2: 7\n"
            "    power supply: 0\n"
            "    delay: 0 ms\n"
            "    current: 0 to 0 mA\n"
            "    voltage: 0 to 0 V\n"
            "    power outputs: OUT0 OUT3 OUT6\n"
            "    switch inputs: none\n"
            "    LED outputs: none\n"
            "\n"
            "model 2: \"\"\n"
            "  packing count: 0\n"
            "  comment:\n"
            "  steps in use: 0\n");
}

// Names and comments from a file are shown, not acted on: a terminal never sees their control characters.
TEST(SpecListing, ControlCharactersOfNamesAndCommentsAreShownAsBytes) {
  SpecSet set;
  set.modelCount = 1;
  // Split so that \x07 does not take the A as a further hex digit and become \x7A, a plain z.
  set.models[0].SetNameText(
      "\x1B]0;x\x07"
      "A\x7F");
  set.models[0].comment = "a\x1B[2Jb\r\nc\td";
  const std::string listing = SpecListing(set);
  EXPECT_NE(listing.find("model 1: \"\\x1B]0;x\\x07A\\x7F\"\n"), std::string::npos) << listing;
  // The CR LF still breaks the line, but the tab is shown as \x09.
  EXPECT_NE(listing.find("  comment: a\\x1B[2Jb\n           c\\x09d\n"), std::string::npos) << listing;
  EXPECT_EQ(listing.find('\x1B'), std::string::npos);
}

}  // namespace
}  // namespace vordane::cli
