/*
 * Builds a spec set whose values follow from the model and step numbers, and works out the text a
 * sheet should show for it. Limits are drawn from one table of floats paired with their texts, and
 * the expected step line looks each float up there again. The expected texts are therefore written
 * down or assembled here and do not come from the sheet's own formatting.
 */
#include "tests/sheet/sheet_fixtures.h"

#include <bit>
#include <iterator>

#include "text/shift_jis.h"

namespace vordane::test {
namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Indexed by StepSpec::method, so the order is part of the meaning.
const char* const kMethodNames[] = {"SW IN",  "AUTO ON", "CHECK OK/NG", "AUTO ON(NGSTOP)", "CHECK OK/NG(NGSTOP)",
                                    "SW WAIT"};

std::string ShiftJis(const QString& text) { return ToShiftJis(text).value(); }

// Compares bits because 0.0f == -0.0f: with a plain ==, 0.0f would stop at the earlier "-0.0"
// entry. A float outside the table gives "?".
const char* LimitTextOf(float value) {
  for (const LimitText& limit : kSheetLimits) {
    if (std::bit_cast<std::uint32_t>(limit.value) == std::bit_cast<std::uint32_t>(value)) return limit.text;
  }
  return "?";
}

// Any nonzero flag counts as on. The shared N makes a label list of another length fail to
// compile.
template <std::size_t N>
QString Labels(const std::array<std::uint8_t, N>& flags, const std::array<const char*, N>& labels) {
  QStringList on;
  for (std::size_t i = 0; i < N; ++i) {
    if (flags[i]) on.append(QString::fromLatin1(labels[i]));
  }
  return on.isEmpty() ? QStringLiteral("-") : on.join(QLatin1Char(' '));
}

}  // namespace

// FullSheetSet() picks entries by index, so reordering them changes which limits each step gets.
const LimitText kSheetLimits[18] = {
    {2.85f, "2.85"},   {22.0f, "22.0"}, {10.25f, "10.25"}, {0.1f, "0.1"},       {2.87f, "2.87"},     {3.4f, "3.4"},
    {1e-7f, "1e-07"},  {-0.0f, "-0.0"}, {20.0f, "20.0"},   {0.0f, "0.0"},       {1234.5f, "1234.5"}, {0.05f, "0.05"},
    {99.95f, "99.95"}, {3.3f, "3.3"},   {5.0f, "5.0"},     {12.345f, "12.345"}, {-1.5f, "-1.5"},     {470.0f, "470.0"},
};

SpecSet FullSheetSet() {
  SpecSet set;
  constexpr auto kLimitCount = std::size(kSheetLimits);
  for (int m = 0; m < kMaxModels; ++m) {
    ModelSpec& model = set.models[static_cast<std::size_t>(m)];
    // Up to 15 bytes; 方, 月, 入 and 日 are characters a font may share with a Kangxi radical.
    model.SetNameText(ShiftJis(Utf8("月基板%1方式ＬＥＤ").arg(m + 1)));
    model.packCount = m * 50 + 1;
    model.comment = ShiftJis(Utf8("第%1機種の入力を確認する。\r\n月日: 方法 B, 電流値 %2 mA\r\n"
                                  "ｶﾀｶﾅ ① 髙 − 日入一 直骨")
                                 .arg(m + 1)
                                 .arg(m * 10));
    model.stepCount = kMaxSteps;
    for (int s = 0; s < kMaxSteps; ++s) {
      // Counts steps across all models, so the patterns below shift from one model to the next
      // instead of repeating.
      const auto k = static_cast<std::size_t>(m * kMaxSteps + s);
      StepSpec& step = model.steps[static_cast<std::size_t>(s)];
      step.method = static_cast<std::int32_t>(k % 8) - 1;  // -1 (none chosen) to 6 (no such method)
      step.powerSupply = s % 3;
      step.delayMs = m * 1000 + s * 5;
      // The four offsets give a step four different entries: k = 0 takes 2.85 and 3.4 mA, 0.05 and
      // 3.3 V. Low is not kept below high; k = 1 has 22.0 to 1e-07 mA.
      step.currentLow = kSheetLimits[k % kLimitCount].value;
      step.currentHigh = kSheetLimits[(k + 5) % kLimitCount].value;
      step.voltageLow = kSheetLimits[(k + 11) % kLimitCount].value;
      step.voltageHigh = kSheetLimits[(k + 13) % kLimitCount].value;
      // None, all, and patterns between.
      for (std::size_t i = 0; i < step.switchInputs.size(); ++i)
        step.switchInputs[i] = s == 1 || (s > 1 && (k + i) % 3 == 0);
      // Step 0 has none on and step 1 all; for k = 2 the even indexes are on here, and indexes 2,
      // 3, 6 and 7 among the LEDs below.
      for (std::size_t i = 0; i < step.powerOutputs.size(); ++i)
        step.powerOutputs[i] = s == 1 || (s > 1 && (k + i) % 2 == 0);
      for (std::size_t i = 0; i < step.ledOutputs.size(); ++i)
        step.ledOutputs[i] = s == 1 || (s > 1 && (k + i) % 4 < 2);
    }
  }
  return set;
}

// Reads the name back from the model, so the text SetNameText() stored is what counts, not the
// text passed to it.
QString ExpectedName(const ModelSpec& model) { return FromShiftJis(model.NameText()); }

QStringList ExpectedCommentLines(const ModelSpec& model) {
  return FromShiftJis(model.comment).split(QStringLiteral("\r\n"));
}

// The first step of the first model gives "step 1 コード -1 0 ms 0 2.85 〜 3.4 mA 0.05 〜 3.3 V - - -".
// Limits must come from kSheetLimits, or their text is "?".
QString ExpectedStepLine(int index, const StepSpec& step) {
  const QString method = step.method >= 0 && step.method < 6 ? QString::fromLatin1(kMethodNames[step.method])
                                                             : Utf8("コード %1").arg(step.method);
  return QStringList{
      QStringLiteral("step %1").arg(index + 1),
      method,
      QStringLiteral("%1 ms").arg(step.delayMs),
      QString::number(step.powerSupply),
      Utf8("%1 〜 %2 mA")
          .arg(QString::fromLatin1(LimitTextOf(step.currentLow)), QString::fromLatin1(LimitTextOf(step.currentHigh))),
      Utf8("%1 〜 %2 V")
          .arg(QString::fromLatin1(LimitTextOf(step.voltageLow)), QString::fromLatin1(LimitTextOf(step.voltageHigh))),
      Labels(step.switchInputs, kSwitchInputLabels),
      Labels(step.powerOutputs, kPowerOutputLabels),
      Labels(step.ledOutputs, kLedOutputLabels)}
      .join(QLatin1Char(' '));
}

}  // namespace vordane::test
