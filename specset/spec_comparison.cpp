#include "specset/spec_comparison.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>

#include "text/number_text.h"
#include "text/people_text.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

constexpr const char* kNone = "なし";

// One field as the form shows it, with its bits, which decide whether two values differ.
struct FieldValue {
  std::string field;
  std::string text;
  std::uint32_t bits;
};

std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

FieldValue Number(const char* field, std::int32_t value) { return {field, std::to_string(value), Bits(value)}; }
FieldValue Limit(const char* field, float value, int decimals) {
  return {field, FormatFloatExact(value, decimals), Bits(value)};
}

// The step's flag bytes, group by group, in the order the form lists them.
template <typename Visit>
void ForEachFlagGroup(const StepSpec& step, Visit visit) {
  visit("SW入力", kSwitchInputLabels, step.switchInputs);
  visit("電源出力", kPowerOutputLabels, step.powerOutputs);
  visit("LED制御出力", kLedOutputLabels, step.ledOutputs);
}

// The step's fields before its flags.
std::vector<FieldValue> StepValues(const StepSpec& step) {
  return {
      {"検査方法", InspectionMethodText(step.method), Bits(step.method)},
      Number("遅延時間(ms)", step.delayMs),
      Number("電源番号", step.powerSupply),
      Limit("電流下限", step.currentLow, 1),
      Limit("電流上限", step.currentHigh, 1),
      Limit("電圧下限", step.voltageLow, 2),
      Limit("電圧上限", step.voltageHigh, 2),
  };
}

// Every field of a step, each flag on its own ("SW入力 IN3").
std::vector<FieldValue> StepFields(const StepSpec& step) {
  std::vector<FieldValue> fields = StepValues(step);
  ForEachFlagGroup(step, [&fields](const char* group, const auto& labels, const auto& flags) {
    for (std::size_t i = 0; i < flags.size(); ++i) {
      fields.push_back({std::string(group) + " " + labels[i], std::to_string(flags[i]), flags[i]});
    }
  });
  return fields;
}

// A whole step as one value: "検査方法 AUTO ON, 遅延時間(ms) 500, ..., SW入力 IN0 IN4=2, 電源出力 なし, ...",
// each group naming the flags that are set, with the byte where it is not 1.
std::string StepSummary(const StepSpec& step) {
  std::string summary;
  auto add = [&summary](const std::string& part) { summary += (summary.empty() ? "" : ", ") + part; };
  for (const FieldValue& value : StepValues(step)) add(value.field + " " + value.text);
  ForEachFlagGroup(step, [&add](const char* group, const auto& labels, const auto& flags) {
    std::string set;
    for (std::size_t i = 0; i < flags.size(); ++i) {
      if (flags[i] == 0) continue;
      set += (set.empty() ? "" : " ") + std::string(labels[i]);
      if (flags[i] != 1) set += "=" + std::to_string(flags[i]);
    }
    add(std::string(group) + " " + (set.empty() ? kNone : set));
  });
  return summary;
}

std::string SpacedHex(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    text += (text.empty() ? "" : " ") + FormatC("%02X", static_cast<unsigned>(static_cast<unsigned char>(byte)));
  }
  return text;
}

std::string Utf8(std::string_view shiftJis) { return FromShiftJis(shiftJis).toStdString(); }

// The bytes of the name field after its first NUL; empty when the name fills the field.
std::string_view NameTail(const ModelSpec& model) {
  const std::size_t length = model.NameText().size();
  if (length == model.name.size()) return {};
  return {model.name.data() + length + 1, model.name.size() - length - 1};
}

bool AllZero(std::string_view bytes) { return bytes.find_first_not_of('\0') == std::string_view::npos; }

class Differences {
 public:
  explicit Differences(std::vector<FieldDifference>& out) : out_(out) {}

  void Add(int step, bool hidden, std::string field, std::string before, std::string after) {
    out_.push_back({step, hidden, std::move(field), std::move(before), std::move(after)});
  }

  // Values that show as the same text but differ also show their bits.
  void Compare(int step, bool hidden, const FieldValue& a, const FieldValue& b) {
    if (a.bits == b.bits) return;
    if (a.text != b.text) return Add(step, hidden, a.field, a.text, b.text);
    Add(step, hidden, a.field, a.text + FormatC(" (0x%08X)", a.bits), b.text + FormatC(" (0x%08X)", b.bits));
  }

  // Texts in double quotes; two byte strings that read as the same text each with their bytes.
  void CompareText(const char* field, std::string_view a, std::string_view b) {
    if (a == b) return;
    std::string before = "\"" + Utf8(a) + "\"";
    std::string after = "\"" + Utf8(b) + "\"";
    if (before == after) {
      before += " (" + SpacedHex(a) + ")";
      after += " (" + SpacedHex(b) + ")";
    }
    Add(-1, false, field, std::move(before), std::move(after));
  }

  void CompareSteps(int step, bool hidden, const StepSpec& a, const StepSpec& b) {
    if (a == b) return;  // the same bytes: most steps of a comparison, whose texts need not be made
    const std::vector<FieldValue> fieldsA = StepFields(a);
    const std::vector<FieldValue> fieldsB = StepFields(b);
    for (std::size_t i = 0; i < fieldsA.size(); ++i) Compare(step, hidden, fieldsA[i], fieldsB[i]);
  }

 private:
  std::vector<FieldDifference>& out_;
};

std::vector<FieldDifference> CompareModels(const ModelSpec& a, const ModelSpec& b, const CompareOptions& options) {
  std::vector<FieldDifference> fields;
  Differences differences(fields);
  differences.CompareText("名称", a.NameText(), b.NameText());
  const std::string_view tailA = NameTail(a);
  const std::string_view tailB = NameTail(b);
  if (tailA != tailB && !(AllZero(tailA) && AllZero(tailB))) {
    differences.Add(-1, true, "名称の NUL 以降のバイト", tailA.empty() ? kNone : SpacedHex(tailA),
                    tailB.empty() ? kNone : SpacedHex(tailB));
  }
  differences.Compare(-1, false, Number("梱包数", a.packCount), Number("梱包数", b.packCount));
  if (options.comments) differences.CompareText("コメント", a.comment, b.comment);
  differences.Compare(-1, false, Number("ステップ数", a.stepCount), Number("ステップ数", b.stepCount));
  differences.Compare(-1, true, Number("予備 (reserved)", a.reserved), Number("予備 (reserved)", b.reserved));

  const int stepsA = ClampCount(a.stepCount, kMaxSteps);
  const int stepsB = ClampCount(b.stepCount, kMaxSteps);
  for (int s = 0; s < kMaxSteps; ++s) {
    const StepSpec& stepA = a.steps[static_cast<std::size_t>(s)];
    const StepSpec& stepB = b.steps[static_cast<std::size_t>(s)];
    const bool inA = s < stepsA;
    const bool inB = s < stepsB;
    if (inA == inB) {
      differences.CompareSteps(s, !inA, stepA, stepB);
    } else {
      differences.Add(s, false, "ステップ", inA ? StepSummary(stepA) : kNone, inB ? StepSummary(stepB) : kNone);
    }
  }
  return fields;
}

}  // namespace

bool SpecComparison::Same() const { return ModelsChanged() == 0; }

int SpecComparison::ModelsChanged() const {
  return static_cast<int>(std::count_if(models.begin(), models.end(), [](const ModelComparison& slot) {
    return slot.kind != ModelComparison::Kind::Same;
  }));
}

int SpecComparison::ItemsChanged() const {
  return std::accumulate(models.begin(), models.end(), 0, [](int sum, const ModelComparison& slot) {
    return sum + static_cast<int>(slot.fields.size());
  });
}

SpecComparison CompareSpecSets(const SpecSet& a, const SpecSet& b, const CompareOptions& options) {
  const int countA = ClampCount(a.modelCount, kMaxModels);
  const int countB = ClampCount(b.modelCount, kMaxModels);
  SpecComparison comparison;
  for (int m = 0; m < std::max(countA, countB); ++m) {
    const ModelSpec& modelA = a.models[static_cast<std::size_t>(m)];
    const ModelSpec& modelB = b.models[static_cast<std::size_t>(m)];
    ModelComparison slot;
    slot.slot = m;
    slot.name = Utf8(m < countB ? modelB.NameText() : modelA.NameText());
    if (m >= countB) {
      slot.kind = ModelComparison::Kind::OnlyInA;
      slot.fields.push_back({-1, false, "機種", "あり", kNone});
    } else if (m >= countA) {
      slot.kind = ModelComparison::Kind::OnlyInB;
      slot.fields.push_back({-1, false, "機種", kNone, "あり"});
    } else {
      slot.fields = CompareModels(modelA, modelB, options);
      slot.kind = slot.fields.empty() ? ModelComparison::Kind::Same : ModelComparison::Kind::Different;
    }
    comparison.models.push_back(std::move(slot));
  }
  return comparison;
}

std::string DifferenceLine(const ModelComparison& slot, const FieldDifference& difference) {
  std::string line = SlotLabel(slot.slot) + " " + slot.name + "  ";
  if (difference.step >= 0) {
    line += FormatC("%sstep %d  ", difference.hidden ? "未使用のステップ枠 " : "", difference.step + 1);
  }
  line += difference.field + " " + difference.before + " → " + difference.after;
  return ForPeople(line);
}

std::vector<std::string> DifferenceLines(const SpecComparison& comparison) {
  std::vector<std::string> lines;
  for (const ModelComparison& slot : comparison.models) {
    for (const FieldDifference& difference : slot.fields) lines.push_back(DifferenceLine(slot, difference));
  }
  return lines;
}

std::string ChangeCountText(const SpecComparison& comparison) {
  if (comparison.Same()) return "変更はありません";
  return FormatC("%d 機種 %d 項目が変わります", comparison.ModelsChanged(), comparison.ItemsChanged());
}

}  // namespace vordane
