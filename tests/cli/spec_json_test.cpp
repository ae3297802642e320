/*
 * Holds the JSON form of a spec set to the binary file it stands for: sets pass through
 * SpecSetToJson and SpecSetFromJson, and the results are compared as the bytes StoreSpecFile
 * writes. The worked example fixes the exact text and is also the template for refusals, where one
 * piece is swapped and the error must begin with the field concerned. The rich set supplies the
 * values that plain text and numbers would lose.
 */
#include "cli/spec_json.h"

#include <gtest/gtest.h>

#include "specset/spec_file.h"
#include "tests/cli/rich_spec_set.h"
#include "tests/specset/spec_fixtures.h"

namespace vordane::cli {
namespace {

// Spacing and the final line break count: the text is compared whole, the refusal cases search it
// for fragments, and the step test cuts a step out by its indentation.
constexpr const char* kWorkedExampleJson = R"({
  "modelCount": 1,
  "models": [
    {
      "name": "AB",
      "packCount": 100,
      "comment": "x",
      "steps": [
        {
          "method": 1,
          "powerSupply": 0,
          "delayMs": 500,
          "currentLow": 10,
          "currentHigh": 20,
          "voltageLow": 2.5,
          "voltageHigh": 3.5,
          "powerOutputs": [1, 0, 0],
          "switchInputs": [0, 0, 0, 0, 0, 0, 0, 0, 0],
          "ledOutputs": [1, 1, 0, 0, 0, 0, 0, 0, 0]
        }
      ]
    }
  ]
}
)";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  // A fragment that is no longer in the example fails here; otherwise the case would go on with
  // the unchanged text. Only the first match is replaced.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(SpecJson, WorkedExampleForm) {
  EXPECT_EQ(SpecSetToJson(test::WorkedExampleSet()), kWorkedExampleJson);
  std::string error;
  const std::optional<SpecSet> set = SpecSetFromJson(kWorkedExampleJson, error);
  ASSERT_TRUE(set) << error;
  // Import is checked through the stored file, which covers every byte of the set.
  EXPECT_EQ(StoreSpecFile(*set), test::WorkedExampleBytes());
}

TEST(SpecJson, RichSetRoundTripsByteForByte) {
  const std::vector<std::uint8_t> file = StoreSpecFile(test::RichSpecSet());
  SpecSet loaded;
  // The set goes through the file form first, so the JSON is made from what a loaded file holds.
  // Comparing bytes also covers the NaN, which is unequal to itself as a float.
  ASSERT_EQ(LoadSpecFile(file, loaded), SpecLoadResult::Ok);
  const std::string json = SpecSetToJson(loaded);
  std::string error;
  const std::optional<SpecSet> imported = SpecSetFromJson(QByteArray::fromStdString(json), error);
  ASSERT_TRUE(imported) << error;
  EXPECT_EQ(StoreSpecFile(*imported), file);
}

TEST(SpecJson, WritesWhatTextCannotCarryAsExtraFields) {
  const std::string json = SpecSetToJson(test::RichSpecSet());
  // The second model's name shows how a tail is formed: its first NUL is byte 2 of 16, so the 13
  // bytes after it, "zz", ten zeros and "q", become 26 hex digits. The third model's name is not
  // valid Shift_JIS, so its text has a replacement character and the bytes FF41 stand beside it.
  for (const char* expected : {
           R"("currentLow": 0.1,)",           // the float's shortest text, not the widened double
           R"("currentLow": "0x80000000",)",  // negative zero
           R"("voltageLow": "0xFFC12345",)",  // NaN with its payload
           R"("name": "機種検査ＡＢＣE",)",
           R"("nameTail": "7A7A0000000000000000000071",)",
           R"("name": "�A",)",
           R"("nameBytes": "FF41",)",
           R"("commentBytes": "ED408790",)",
           R"("comment": "検査\r\n\"quoted\", back\\slash\ttab\r\nlast",)",
           R"("comment": "nul\u0000ctl\u0001\u001F",)",
       }) {
    EXPECT_NE(json.find(expected), std::string::npos) << expected;
  }
  // Only the models above have extra fields: text that comes back exactly from UTF-8 has none.
  EXPECT_EQ(Occurrences(json, "\"nameBytes\""), 1);
  EXPECT_EQ(Occurrences(json, "\"nameTail\""), 1);
  // These are the comments of the third and fourth models: one has a broken lead byte, the other
  // has codes that the encoder would write differently.
  EXPECT_EQ(Occurrences(json, "\"commentBytes\""), 2);
}

TEST(SpecJson, RefusesWhatBreaksTheRangesNamingTheField) {
  // `from` is a fragment of the worked example, `to` what replaces it, and `field` the path the
  // error must start with.
  struct Case {
    std::string from;
    std::string to;
    std::string field;
  };
  // Numbers go just past their limits: 2147483648 is one more than an int32 holds, and 1e39
  // exceeds the largest float. A count of 2 with one model is blamed on "models". Names have 16
  // bytes: 17 letters are too many, and so are nine kanji at two bytes each. A name that fills all
  // 16 has no NUL and so no tail, while "AB" needs a tail of 13 bytes, not one. The bytes 4143
  // spell "AC", not "AB". A misspelt key is reported under its own name.
  const Case cases[] = {
      {R"("modelCount": 1)", R"("modelCount": 21)", "modelCount"},
      {R"("modelCount": 1)", R"("modelCount": -1)", "modelCount"},
      {R"("modelCount": 1)", R"("modelCount": 0.5)", "modelCount"},
      {R"("modelCount": 1)", R"("modelCount": 2)", "models"},
      {R"("packCount": 100)", R"("packCount": 2147483648)", "models[0].packCount"},
      {R"("packCount": 100)", R"("packCount": "100")", "models[0].packCount"},
      {R"("packCount": 100,)", "", "models[0].packCount"},
      {R"("method": 1)", R"("method": 2147483648)", "models[0].steps[0].method"},
      {R"("method": 1)", R"("method": 1.5)", "models[0].steps[0].method"},
      {R"("delayMs": 500)", R"("delayMs": -2147483649)", "models[0].steps[0].delayMs"},
      {R"("powerSupply": 0)", R"("powerSupply": null)", "models[0].steps[0].powerSupply"},
      {R"("switchInputs": [0, 0, 0, 0, 0, 0, 0, 0, 0])", R"("switchInputs": [0, 0, 0, 0, 0, 0, 0, 0])",
       "models[0].steps[0].switchInputs"},
      {R"("ledOutputs": [1, 1,)", R"("ledOutputs": [256, 1,)", "models[0].steps[0].ledOutputs"},
      {R"("ledOutputs": [1, 1,)", R"("ledOutputs": [-1, 1,)", "models[0].steps[0].ledOutputs"},
      {R"("ledOutputs": [1, 1,)", R"("ledOutputs": [0.5, 1,)", "models[0].steps[0].ledOutputs"},
      {R"("powerOutputs": [1, 0, 0])", R"("powerOutputs": [true, 0, 0])", "models[0].steps[0].powerOutputs"},
      {R"("currentLow": 10)", R"("currentLow": 1e39)", "models[0].steps[0].currentLow"},
      {R"("currentLow": 10)", R"("currentLow": "ten")", "models[0].steps[0].currentLow"},
      {R"("voltageHigh": 3.5)", R"("voltageHigh": "0x7F80000")", "models[0].steps[0].voltageHigh"},
      {R"("name": "AB")", R"("name": "ABCDEFGHIJKLMNOPQ")", "models[0].name"},
      {R"("name": "AB")", R"("name": "漢字漢字漢字漢字字")", "models[0].name"},
      {R"("name": "AB")", R"("name": "ABCDEFGHIJKLMNOP", "nameTail": "")", "models[0].nameTail"},
      {R"("name": "AB")", R"("name": "A\u0000B")", "models[0].name"},
      {R"("name": "AB")", R"("name": "café")", "models[0].name"},
      {R"("name": "AB")", R"("name": 7)", "models[0].name"},
      {R"("name": "AB")", R"("name": "AB", "nameTail": "00")", "models[0].nameTail"},
      {R"("name": "AB")", R"("name": "AB", "nameBytes": "4143")", "models[0].nameBytes"},
      {R"("comment": "x")", R"("comment": "€")", "models[0].comment"},
      {R"("comment": "x")", R"("comment": "x", "commentBytes": "7")", "models[0].commentBytes"},
      {R"("steps": [)", R"("stepz": [)", "models[0].stepz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string error;
    EXPECT_FALSE(SpecSetFromJson(QByteArray::fromStdString(Replaced(kWorkedExampleJson, c.from, c.to)), error));
    // The colon is part of the comparison, so that an error about "models[0].name" cannot pass for
    // one about "models".
    EXPECT_EQ(error.substr(0, c.field.size() + 2), c.field + ": ") << error;
  }
}

TEST(SpecJson, RefusesMoreThanTwentySteps) {
  const std::string json = kWorkedExampleJson;
  // Eight spaces and a brace first occur at the step, since the model's own braces are indented by
  // four. The 9 added below covers the closing indentation and its brace.
  const std::size_t begin = json.find("        {");
  const std::size_t end = json.find("        }") + 9;
  const std::string step = json.substr(begin, end - begin);
  std::string steps = step;
  // Twenty copies join the first, which makes 21 steps, one too many.
  for (int s = 1; s < 21; ++s) steps += ",\n" + step;
  std::string error;
  EXPECT_FALSE(SpecSetFromJson(QByteArray::fromStdString(Replaced(json, step, steps)), error));
  EXPECT_EQ(error.substr(0, 17), "models[0].steps: ") << error;

  // Cuts the last step and the two characters ",\n" before it.
  steps.resize(steps.size() - step.size() - 2);  // 20 steps fit
  const std::optional<SpecSet> set = SpecSetFromJson(QByteArray::fromStdString(Replaced(json, step, steps)), error);
  ASSERT_TRUE(set) << error;
  EXPECT_EQ(set->models[0].stepCount, 20);
}

TEST(SpecJson, RefusesTextThatIsNotTheForm) {
  // One text breaks off, one is not an object and one has no "models". Only the presence of an
  // error is checked, not its wording.
  for (const char* json : {"{", "[]", "{\"modelCount\": 0}"}) {
    SCOPED_TRACE(json);
    std::string error;
    EXPECT_FALSE(SpecSetFromJson(json, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace vordane::cli
