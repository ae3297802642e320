/*
 * Checks how two spec sets are compared and how the result is put into words. CompareSpecSets
 * pairs the models slot by slot and collects their field differences; DifferenceLines turns these
 * into one text line per item, and ChangeCountText sums them up. Most cases start from two equal
 * sets built by BaseSet and alter the second, so that the expected lines are exactly the effect of
 * that alteration. The remaining tests cover values whose text is the same, model counts that
 * differ or lie out of range, and the totals.
 */
#include "specset/spec_comparison.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vordane {
namespace {

using Kind = ModelComparison::Kind;

// Three models: two with steps, one empty; each step slot past the step count zero.
SpecSet BaseSet() {
  SpecSet set;
  // The third model stays at its defaults, with an empty name, so its lines start with "#03" and
  // blanks only.
  set.modelCount = 3;
  ModelSpec& led = set.models[0];
  led.SetNameText("LED-A");
  led.packCount = 100;
  led.comment = "c";
  led.stepCount = 3;
  StepSpec& first = led.steps[0];
  first.method = static_cast<std::int32_t>(InspectionMethod::AutoOn);
  first.delayMs = 500;
  first.currentLow = 10.0f;
  first.currentHigh = 22.0f;
  first.voltageLow = 2.5f;
  first.voltageHigh = 3.5f;
  first.powerOutputs[0] = 1;
  first.switchInputs[0] = 1;
  first.ledOutputs[0] = 1;
  first.ledOutputs[1] = 1;
  // The method is left at its default, which shows as SW IN in the lines expected below.
  StepSpec& second = led.steps[1];
  second.powerSupply = 1;
  second.currentLow = 2.85f;
  second.currentHigh = 20.0f;
  second.voltageLow = 0.05f;
  second.voltageHigh = 3.4f;
  // Everything but the method stays zero here, which gives the float cases below a plain 0.0 or
  // 0.00 to start from.
  led.steps[2].method = static_cast<std::int32_t>(InspectionMethod::SwWait);
  ModelSpec& pilot = set.models[1];
  pilot.SetNameText("\x83\x70\x83\x43\x83\x8D\x83\x62\x83\x67\x93\x94 \x97\xCE");  // パイロット灯 緑
  pilot.packCount = 12;
  pilot.stepCount = 1;
  pilot.steps[0].delayMs = 100;
  return set;
}

// Indices count from zero while the texts count from one: Step(b, 0, 2) turns up as "#01 ... step
// 3".
StepSpec& Step(SpecSet& set, int model, int step) {
  return set.models[static_cast<std::size_t>(model)].steps[static_cast<std::size_t>(step)];
}

// One change to a copy of the base set, and every line the comparison must give for it.
struct Case {
  const char* what;
  // Applied to B only; A stays the base set, so the altered value stands after the arrow.
  std::function<void(SpecSet&)> change;
  // In the order the comparison gives them, which is by model, step and field, not the order in
  // which the change wrote them.
  std::vector<std::string> lines;
  int hidden = 0;  // how many of them are hidden bytes
  CompareOptions options = {};
};

TEST(SpecComparison, EveryFieldIsNamedWithItsValuesAsTheFormShowsThem) {
  // The start of a line for a model whose name is unchanged: slot number, name, two spaces. Cases
  // that alter the name spell the line out, because the heading then carries B's name.
  const std::string led = "#01 LED-A  ";
  const std::string pilot = "#02 パイロット灯 緑  ";
  const Case cases[] = {
      {"nothing", [](SpecSet&) {}, {}},
      {"name", [](SpecSet& b) { b.models[0].SetNameText("LED-B"); }, {"#01 LED-B  名称 \"LED-A\" → \"LED-B\""}},
      {"name emptied", [](SpecSet& b) { b.models[0].name = {}; }, {"#01   名称 \"LED-A\" → \"\""}},
      {"name with a control character",
       [](SpecSet& b) { b.models[0].SetNameText("A\x1B[2J"); },
       {"#01 A\\x1B[2J  名称 \"LED-A\" → \"A\\x1B[2J\""}},
      {"name bytes after the NUL",
       [](SpecSet& b) { b.models[0].name[15] = 'q'; },
       {led + "名称の NUL 以降のバイト 00 00 00 00 00 00 00 00 00 00 → 00 00 00 00 00 00 00 00 00 71"},
       1},
      {"a name filling its field, tail zero before",
       [](SpecSet& b) { b.models[0].name.fill('N'); },
       {"#01 NNNNNNNNNNNNNNNN  名称 \"LED-A\" → \"NNNNNNNNNNNNNNNN\""}},
      {"packing count", [](SpecSet& b) { b.models[1].packCount = -3; }, {pilot + "梱包数 12 → -3"}},
      {"comment", [](SpecSet& b) { b.models[0].comment = "x\r\ny"; }, {led + "コメント \"c\" → \"x\\x0D\\x0Ay\""}},
      {"comment left out against a device",
       [](SpecSet& b) { b.models[0].comment.clear(); },
       {},
       0,
       CompareOptions{.comments = false}},
      {"step added",
       [](SpecSet& b) {
         // Raising the count brings slot 3 into use. The step is then given as one line with all
         // its fields, next to the line for the count, rather than as a line per field. Flags are
         // listed by label when set, with the value added when it is not 1, hence "OUT8A=2".
         b.models[0].stepCount = 4;
         StepSpec& step = Step(b, 0, 3);
         step.method = static_cast<std::int32_t>(InspectionMethod::CheckOkNg);
         step.powerSupply = 2;
         step.delayMs = 250;
         step.currentLow = 1.5f;
         step.currentHigh = 30.0f;
         step.voltageHigh = 12.5f;
         step.switchInputs[8] = 1;
         step.powerOutputs[2] = 1;
         step.ledOutputs[8] = 2;
       },
       {led + "ステップ数 3 → 4", led + "step 4  ステップ なし → 検査方法 CHECK OK/NG, 遅延時間(ms) 250, 電源番号 2, "
                                        "電流下限 1.5, 電流上限 30.0, 電圧下限 0.00, 電圧上限 12.50, SW入力 IN8, "
                                        "電源出力 OUT6, LED制御出力 OUT8A=2"}},
      {"step taken away",
       [](SpecSet& b) { b.models[0].stepCount = 2; },
       {led + "ステップ数 3 → 2", led + "step 3  ステップ 検査方法 SW WAIT, 遅延時間(ms) 0, 電源番号 0, 電流下限 0.0, "
                                        "電流上限 0.0, 電圧下限 0.00, 電圧上限 0.00, SW入力 なし, 電源出力 なし, "
                                        "LED制御出力 なし → なし"}},
      {"method",
       [](SpecSet& b) {
         Step(b, 0, 0).method = static_cast<std::int32_t>(InspectionMethod::CheckOkNgNgStop);
         // -1 and 6 have no method name and are shown as plain numbers.
         Step(b, 0, 1).method = -1;
         Step(b, 0, 2).method = 6;
       },
       {led + "step 1  検査方法 AUTO ON → CHECK OK/NG(NGSTOP)", led + "step 2  検査方法 SW IN → -1",
        led + "step 3  検査方法 SW WAIT → 6"}},
      {"delay and power supply",
       [](SpecSet& b) {
         Step(b, 1, 0).delayMs = 2147483647;
         Step(b, 1, 0).powerSupply = 2;
       },
       {pilot + "step 1  遅延時間(ms) 100 → 2147483647", pilot + "step 1  電源番号 0 → 2"}},
      {"the four limits",
       [](SpecSet& b) {
         // Currents show at least one decimal and voltages at least two, with more when the value
         // needs them: 25 gives 25.0, 0.125 stays whole, and 1e-30 is not flattened to 0.00.
         Step(b, 0, 0).currentLow = 0.125f;
         Step(b, 0, 0).currentHigh = 25.0f;
         Step(b, 0, 1).voltageLow = 1e-30f;
         Step(b, 0, 1).voltageHigh = 3.45f;
       },
       {led + "step 1  電流下限 10.0 → 0.125", led + "step 1  電流上限 22.0 → 25.0",
        led + "step 2  電圧下限 0.05 → 1e-30", led + "step 2  電圧上限 3.40 → 3.45"}},
      {"limits with the digits they hold",
       [](SpecSet& b) { Step(b, 0, 1).currentLow = 2.8f; },
       {led + "step 2  電流下限 2.85 → 2.8"}},
      {"zero and negative zero",
       [](SpecSet& b) { Step(b, 0, 2).currentHigh = -0.0f; },
       {led + "step 3  電流上限 0.0 → -0.0"}},
      {"NaN",
       [](SpecSet& b) {
         // Built from its bits so that the NaN is the same on every run, whatever the library's
         // own NaN looks like.
         Step(b, 0, 2).voltageLow = std::bit_cast<float>(0x7FC00000u);
         Step(b, 0, 2).voltageHigh = std::bit_cast<float>(0x7FC00000u);
       },
       {led + "step 3  電圧下限 0.00 → nan", led + "step 3  電圧上限 0.00 → nan"}},
      {"every switch input, power output and LED output",
       [](SpecSet& b) {
         // Nine inputs, three power outputs and nine LED outputs give 21 lines, one per flag. The
         // labels do not follow the index: powerOutputs[1] is OUT3 and ledOutputs[2] is OUT2A.
         StepSpec& step = Step(b, 1, 0);
         step.switchInputs.fill(1);
         step.powerOutputs.fill(1);
         step.ledOutputs.fill(1);
         // Index 4 is OUT5. The byte is shown unsigned, as 255 and not -1.
         step.ledOutputs[4] = 0xFF;
       },
       {pilot + "step 1  SW入力 IN0 0 → 1",         pilot + "step 1  SW入力 IN1 0 → 1",
        pilot + "step 1  SW入力 IN2 0 → 1",         pilot + "step 1  SW入力 IN3 0 → 1",
        pilot + "step 1  SW入力 IN4 0 → 1",         pilot + "step 1  SW入力 IN5 0 → 1",
        pilot + "step 1  SW入力 IN6 0 → 1",         pilot + "step 1  SW入力 IN7 0 → 1",
        pilot + "step 1  SW入力 IN8 0 → 1",         pilot + "step 1  電源出力 OUT0 0 → 1",
        pilot + "step 1  電源出力 OUT3 0 → 1",      pilot + "step 1  電源出力 OUT6 0 → 1",
        pilot + "step 1  LED制御出力 OUT1 0 → 1",   pilot + "step 1  LED制御出力 OUT2 0 → 1",
        pilot + "step 1  LED制御出力 OUT2A 0 → 1",  pilot + "step 1  LED制御出力 OUT4 0 → 1",
        pilot + "step 1  LED制御出力 OUT5 0 → 255", pilot + "step 1  LED制御出力 OUT5A 0 → 1",
        pilot + "step 1  LED制御出力 OUT7 0 → 1",   pilot + "step 1  LED制御出力 OUT8 0 → 1",
        pilot + "step 1  LED制御出力 OUT8A 0 → 1"}},
      {"flags set before taken away",
       [](SpecSet& b) {
         // The LED flag is cleared first, yet the power output's line comes first: lines keep the
         // field order. ledOutputs[0] is still set and gives no line.
         Step(b, 0, 0).ledOutputs[1] = 0;
         Step(b, 0, 0).powerOutputs[0] = 0;
       },
       {led + "step 1  電源出力 OUT0 1 → 0", led + "step 1  LED制御出力 OUT2 1 → 0"}},
      {"unused step slots",
       [](SpecSet& b) {
         // The first model uses 3 steps and the third none, so all three writes land past the step
         // count. They are still compared, but marked hidden.
         Step(b, 0, 6).delayMs = 500;
         Step(b, 0, 19).switchInputs[3] = 1;
         Step(b, 2, 0).currentHigh = 1.0f;
       },
       {led + "未使用のステップ枠 step 7  遅延時間(ms) 0 → 500", led + "未使用のステップ枠 step 20  SW入力 IN3 0 → 1",
        "#03   未使用のステップ枠 step 1  電流上限 0.0 → 1.0"},
       3},
      {"reserved", [](SpecSet& b) { b.models[1].reserved = 0x12345678; }, {pilot + "予備 (reserved) 0 → 305419896"}, 1},
      {"a model only in A", [](SpecSet& b) { b.modelCount = 2; }, {"#03   機種 あり → なし"}},
      {"a model only in B",
       [](SpecSet& b) {
         // A model found on one side only gives a single line without its fields. The name in the
         // heading comes from the side that has the model.
         b.modelCount = 4;
         b.models[3].SetNameText("NEW");
       },
       {"#04 NEW  機種 なし → あり"}},
      {"models past the count are not compared", [](SpecSet& b) { b.models[5].packCount = 9; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SpecSet a = BaseSet();
    SpecSet b = BaseSet();
    c.change(b);
    const SpecComparison comparison = CompareSpecSets(a, b, c.options);
    EXPECT_EQ(DifferenceLines(comparison), c.lines);
    EXPECT_EQ(comparison.Same(), c.lines.empty());
    // One item per line, with hidden ones counted too.
    EXPECT_EQ(comparison.ItemsChanged(), static_cast<int>(c.lines.size()));
    int hidden = 0;
    for (const ModelComparison& slot : comparison.models) {
      for (const FieldDifference& field : slot.fields) hidden += field.hidden ? 1 : 0;
    }
    EXPECT_EQ(hidden, c.hidden);
    // The other way round, every before is an after.
    const SpecComparison back = CompareSpecSets(b, a, c.options);
    // The number of items must not depend on direction: adding a step gives two items, and so does
    // taking it away.
    ASSERT_EQ(back.ItemsChanged(), comparison.ItemsChanged());
  }
}

// Two different values that would show as the same text each show their bytes as well.
TEST(SpecComparison, ValuesThatShowAlikeShowTheirBytes) {
  SpecSet a = BaseSet();
  SpecSet b = BaseSet();
  // Both values print as "nan" and differ only in the lowest bit, so the raw bits are added to
  // each side.
  Step(a, 0, 0).currentLow = std::bit_cast<float>(0x7FC00000u);
  Step(b, 0, 0).currentLow = std::bit_cast<float>(0x7FC00001u);
  // The sign bit makes this one "-nan", which already differs from "22.0", so no bits are added.
  Step(b, 0, 0).currentHigh = std::bit_cast<float>(0xFFC00000u);
  EXPECT_EQ(DifferenceLines(CompareSpecSets(a, b)),
            (std::vector<std::string>{"#01 LED-A  step 1  電流下限 nan (0x7FC00000) → nan (0x7FC00001)",
                                      "#01 LED-A  step 1  電流上限 22.0 → -nan"}));

  // 纊 has two code page 932 forms, ED 40 and FA 5C: the text alone would not tell them apart.
  SpecSet nec;
  // The model count stays at its default of 20, so slots 0 and 1 are in use without setting it.
  SpecSet ibm;
  nec.models[0].SetNameText("\xED\x40");
  ibm.models[0].SetNameText("\xFA\x5C");
  nec.models[1].comment = "\x87\x90";  // ≒, a NEC row-13 symbol, also 81 E0
  ibm.models[1].comment = "\x81\xE0";
  EXPECT_EQ(DifferenceLines(CompareSpecSets(nec, ibm)),
            (std::vector<std::string>{"#01 纊  名称 \"纊\" (ED 40) → \"纊\" (FA 5C)",
                                      "#02   コメント \"≒\" (87 90) → \"≒\" (81 E0)"}));
}

TEST(SpecComparison, SlotsFollowTheModelCounts) {
  SpecSet empty;
  empty.modelCount = 0;
  SpecSet full;  // 20 models
  SpecSet nineteen;
  nineteen.modelCount = 19;
  struct Slots {
    const char* what;
    // References, so the sets above have to outlive the table.
    const SpecSet& a;
    const SpecSet& b;
    std::vector<Kind> kinds;
    std::string count;
  };
  const Slots cases[] = {
      {"0 against 0", empty, empty, {}, "変更はありません"},
      {"0 against 19", empty, nineteen, std::vector<Kind>(19, Kind::OnlyInB), "19 機種 19 項目が変わります"},
      {"20 against 20", full, full, std::vector<Kind>(20, Kind::Same), "変更はありません"},
      {"20 against 19", full, nineteen,
       [] {
         // Slots 0 to 18 exist on both sides; slot 19 is past B's count of 19.
         std::vector<Kind> kinds(20, Kind::Same);
         kinds[19] = Kind::OnlyInA;
         return kinds;
       }(),
       "1 機種 1 項目が変わります"},
  };
  for (const Slots& c : cases) {
    SCOPED_TRACE(c.what);
    const SpecComparison comparison = CompareSpecSets(c.a, c.b);
    std::vector<Kind> kinds;
    for (const ModelComparison& slot : comparison.models) {
      // kinds holds the slots seen so far, so its size is the zero-based index expected for the
      // next one.
      EXPECT_EQ(slot.slot, static_cast<int>(kinds.size()));
      kinds.push_back(slot.kind);
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(ChangeCountText(comparison), c.count);
  }
  EXPECT_EQ(DifferenceLines(CompareSpecSets(full, nineteen)), std::vector<std::string>{"#20   機種 あり → なし"});
  // Counts from outside the range cover only the slots there are.
  SpecSet wild = full;
  // Neither count fits the 20 slots there are. The model count adds no lines, since both sides
  // then cover the same 20 models. The step count gives its own line plus 20 steps, 21 in all.
  wild.modelCount = 99;
  wild.models[0].stepCount = 25;
  const std::vector<std::string> lines = DifferenceLines(CompareSpecSets(full, wild));
  ASSERT_EQ(lines.size(), 21u);  // the count, then each of the 20 slots it covers as a step of B's
  // The text shows the count as stored, 25, although only 20 steps are compared.
  EXPECT_EQ(lines[0], "#01   ステップ数 0 → 25");
  EXPECT_EQ(lines[20],
            "#01   step 20  ステップ なし → 検査方法 SW IN, 遅延時間(ms) 0, 電源番号 0, 電流下限 0.0, 電流上限 0.0, "
            "電圧下限 0.00, 電圧上限 0.00, SW入力 なし, 電源出力 なし, LED制御出力 なし");
}

TEST(SpecComparison, CountsModelsAndItems) {
  const SpecSet a = BaseSet();
  SpecSet b = BaseSet();
  // Two items in the first model, one in the second, and the third model's absence as one more: 4
  // items across 3 models.
  b.models[0].packCount = 101;
  Step(b, 0, 0).currentHigh = 25.0f;
  Step(b, 1, 0).delayMs = 150;
  b.modelCount = 2;
  const SpecComparison comparison = CompareSpecSets(a, b);
  // The list is as long as the larger of the two counts, 3 against 2.
  ASSERT_EQ(comparison.models.size(), 3u);
  EXPECT_EQ(comparison.models[0].kind, Kind::Different);
  EXPECT_EQ(comparison.models[1].kind, Kind::Different);
  EXPECT_EQ(comparison.models[2].kind, Kind::OnlyInA);
  EXPECT_EQ(comparison.ModelsChanged(), 3);
  EXPECT_EQ(comparison.ItemsChanged(), 4);
  EXPECT_EQ(ChangeCountText(comparison), "3 機種 4 項目が変わります");
  // fields[0] is the packing count; a model's own fields come before those of its steps.
  const FieldDifference& limit = comparison.models[0].fields[1];
  // Zero-based here, while the text line says step 1.
  EXPECT_EQ(limit.step, 0);
  EXPECT_FALSE(limit.hidden);
  EXPECT_EQ(limit.field, "電流上限");
  EXPECT_EQ(limit.before, "22.0");
  EXPECT_EQ(limit.after, "25.0");
  EXPECT_EQ(comparison.models[1].name, "パイロット灯 緑");
}

}  // namespace
}  // namespace vordane
