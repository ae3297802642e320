/*
 * Shows one step slot in form controls and reads the controls back as a step, keeping whatever the
 * user left alone exactly as it was stored. ShowModel fills the step list and hands one slot to
 * ShowStep, which remembers the step, the text put into each number box and the method row
 * selected. ReadForm starts from the remembered step and replaces only what no longer matches
 * those records, so a step has to be shown before its result means anything. DetailEdited runs the
 * same reading and compares it with the remembered step.
 */
#include "editor/step_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>
#include <string>
#include <type_traits>

#include "text/form_numbers.h"
#include "text/number_text.h"

namespace vordane {
namespace {

// The limit boxes show one decimal, as the form always has, when that is the stored value exactly.
QString LimitText(float value) { return QString::fromStdString(FormatFloatExact(value, 1, 4)); }

template <std::size_t N>
void SetChecks(const std::array<QCheckBox*, N>& boxes, const std::array<std::uint8_t, N>& flags) {
  for (std::size_t i = 0; i < N; ++i) boxes[i]->setChecked(flags[i] != 0);
}

// A box left as it was shown keeps the stored byte (any byte but 0 shows checked); a box the user
// changed gives 0 or 1.
template <std::size_t N>
void ReadChecks(const std::array<QCheckBox*, N>& boxes, std::array<std::uint8_t, N>& flags) {
  // A stored 2 shows checked: left so it stays 2, cleared it becomes 0. A stored 0 that gets
  // checked becomes 1.
  for (std::size_t i = 0; i < N; ++i) {
    if (boxes[i]->isChecked() != (flags[i] != 0)) flags[i] = boxes[i]->isChecked() ? 1 : 0;
  }
}

// The control numbers of a group must be consecutive and in flag order. With first number 1003 and
// N = 9 the boxes are 1003 to 1011, and flag i belongs to control 1003 + i.
template <std::size_t N>
std::array<QCheckBox*, N> Boxes(const DialogControls& controls, int firstId) {
  std::array<QCheckBox*, N> boxes{};
  for (std::size_t i = 0; i < N; ++i) boxes[i] = controls.get<QCheckBox>(firstId + static_cast<int>(i));
  return boxes;
}

}  // namespace

QString UnreadableNumberMessage(const QString& field, const QString& text, bool integer, bool outOfRange) {
  // A long paste is quoted by its start: the box still holds all of it. A character that shows as
  // nothing (a zero-width space, a byte order mark, a control) is named, or "25" would look like a number.
  constexpr qsizetype kQuoted = 40;
  QString quoted;
  for (const QChar c : text.left(kQuoted)) {
    const bool invisible = !c.isPrint() || c.category() == QChar::Other_Format;
    quoted += invisible ? QString::fromStdString(FormatC("[U+%04X]", static_cast<unsigned>(c.unicode()))) : QString(c);
  }
  if (text.size() > kQuoted) quoted += QString::fromUtf8("…");
  const char* const problem = outOfRange ? (integer ? "は範囲外です（-2147483648 〜 2147483647）。"
                                                    : "は範囲外です（絶対値 3.4e38 まで）。")
                                         : (integer ? "は整数として読めません。" : "は数値として読めません。");
  // Both texts go in during one pass, so a %1 or %2 inside the typed text is quoted as it stands
  // instead of being filled in.
  return QString::fromUtf8("%1 に入力された「%2」").arg(field, quoted) + QString::fromUtf8(problem);
}

QString UnlistedMethodText(std::int32_t method) {
  // A method can have a name and still be missing from the list, because FillMethodList leaves out
  // the last one when SW WAIT is not offered. A number outside the table, such as -1, must not
  // index it and is shown as 方法 -1.
  const bool known = method >= 0 && method < kInspectionMethodCount;
  const QString name = known ? QString::fromLatin1(kInspectionMethodTexts[static_cast<std::size_t>(method)])
                             : QString::fromUtf8("方法 %1").arg(method);
  return name + QString::fromUtf8("（一覧にありません）");
}

QString StepListLine(int index, const StepSpec& step) {
  const auto limit = [](float value, int decimals) { return " " + FormatFixed(value, decimals, 5); };
  return QString::fromStdString(FormatC("step %d: %d  ", index + 1, step.method) + limit(step.currentLow, 1) +
                                limit(step.currentHigh, 1) + "  " + limit(step.voltageLow, 2) +
                                limit(step.voltageHigh, 2));
}

// The controls are only borrowed. Each label is the field name that UnreadableNumberMessage
// quotes, and the empty third member is the shown text, first set by ShowStep.
StepPanel::StepPanel(const DialogControls& controls, const StepPanelIds& ids)
    : stepList_(controls.get<QListWidget>(ids.stepList)),
      method_(controls.get<QComboBox>(ids.method)),
      delay_{controls.get<QLineEdit>(ids.delay), "遅延時間(ms)", {}},
      powerSupply_{controls.get<QLineEdit>(ids.powerSupply), "電源番号(0,1,2)", {}},
      currentLow_{controls.get<QLineEdit>(ids.currentLow), "電流値(mA) 下限", {}},
      currentHigh_{controls.get<QLineEdit>(ids.currentHigh), "電流値(mA) 上限", {}},
      voltageLow_{controls.get<QLineEdit>(ids.voltageLow), "電圧値(V) 下限", {}},
      voltageHigh_{controls.get<QLineEdit>(ids.voltageHigh), "電圧値(V) 上限", {}},
      switchInputs_(Boxes<9>(controls, ids.firstSwitchInput)),
      powerOutputs_(Boxes<3>(controls, ids.firstPowerOutput)),
      ledOutputs_(Boxes<9>(controls, ids.firstLedOutput)) {}

// This compares text, not value: 1.0 changed to 1.00 counts as typed, while a change typed back to
// the shown text does not.
bool StepPanel::NumberBox::Typed() const { return edit->text() != shown; }

void StepPanel::Show(NumberBox& box, const QString& text) {
  box.edit->setText(text);
  box.edit->setCursorPosition(0);  // a value longer than the box shows its start, never a tail that misleads
  // Read back from the box rather than copied from the argument, since a line edit may alter the
  // text it is given; otherwise an untouched box could pass for typed.
  box.shown = box.edit->text();
}

std::array<QLineEdit*, 6> StepPanel::numberEdits() const {
  return {delay_.edit, powerSupply_.edit, currentLow_.edit, currentHigh_.edit, voltageLow_.edit, voltageHigh_.edit};
}

void StepPanel::ShowModel(const ModelSpec& model, int slot) {
  // Filling the list is display, not the user's choice: no selection-change handler runs.
  const QSignalBlocker blocker(stepList_);
  stepList_->clear();
  // The count comes from the model's data and bounds the index into its steps, so it is clamped
  // first.
  const int stepCount = ClampCount(model.stepCount, kMaxSteps);
  for (int i = 0; i < stepCount; ++i) stepList_->addItem(StepListLine(i, model.steps[static_cast<std::size_t>(i)]));
  stepList_->setCurrentRow(slot < stepCount ? slot : -1);
  // The slot shown may lie beyond the steps in use; the list then has no selected row while the
  // detail still shows that slot. Clamping keeps the index inside the array, so slot -1 shows slot
  // 0.
  ShowStep(model.steps[static_cast<std::size_t>(std::clamp(slot, 0, kMaxSteps - 1))]);
}

void StepPanel::ShowStep(const StepSpec& step) {
  shownStep_ = step;
  Show(powerSupply_, QString::number(step.powerSupply));
  ShowMethod(step.method);
  // Must follow ShowMethod. An unlisted method gives row -1, and as long as the row stays -1
  // ReadForm keeps the stored method.
  shownMethodRow_ = method_->currentIndex();
  SetChecks(powerOutputs_, step.powerOutputs);
  SetChecks(switchInputs_, step.switchInputs);
  SetChecks(ledOutputs_, step.ledOutputs);
  Show(delay_, QString::number(step.delayMs));
  Show(currentLow_, LimitText(step.currentLow));
  Show(currentHigh_, LimitText(step.currentHigh));
  Show(voltageLow_, LimitText(step.voltageLow));
  Show(voltageHigh_, LimitText(step.voltageHigh));
}

void StepPanel::ShowMethod(std::int32_t method) {
  const QSignalBlocker blocker(method_);
  // The row number is the method number, which holds because FillMethodList adds the names in
  // table order.
  const bool listed = method >= 0 && method < method_->count();
  method_->setCurrentIndex(listed ? method : -1);
  method_->setPlaceholderText(listed ? QString() : UnlistedMethodText(method));
}

void StepPanel::RefillMethodList(bool withSwWait, std::optional<std::int32_t> storedMethod) {
  // Must be read before the refill, which leaves nothing selected.
  const int chosen = method_->currentIndex();
  FillMethodList(withSwWait);
  if (chosen >= 0) {
    ShowMethod(chosen);
  } else if (storedMethod) {
    ShowMethod(*storedMethod);
  }
  // If a stored method was unlisted and the longer list now has it, its row changes from -1
  // without the user's doing. Recording the new row keeps DetailEdited from reporting an edit.
  if (chosen < 0) shownMethodRow_ = method_->currentIndex();  // shown by the program, not chosen by the user
}

void StepPanel::FillMethodList(bool withSwWait) {
  const QSignalBlocker blocker(method_);
  method_->clear();
  const int count = withSwWait ? kInspectionMethodCount : kInspectionMethodCount - 1;
  for (int i = 0; i < count; ++i)
    method_->addItem(QString::fromLatin1(kInspectionMethodTexts[static_cast<std::size_t>(i)]));
  // A combo box selects its first entry when it is filled from empty, which would show method 0
  // for a step that has another one.
  method_->setCurrentIndex(-1);
}

StepPanel::Reading StepPanel::ReadForm() const {
  Reading reading;
  StepSpec& step = reading.step;
  step = shownStep_;
  const auto unreadable = [&](const NumberBox& box, bool integer, bool outOfRange) {
    // The first problem wins, in the order of the read calls below, so the power supply is
    // reported before the delay.
    if (reading.unreadable) return;
    reading.unreadable = box.edit;
    reading.problem = UnreadableNumberMessage(QString::fromUtf8(box.label), box.edit->text(), integer, outOfRange);
  };
  // A field keeps the shown value unless its box was typed into; then the text must be wholly a number.
  const auto read = [&](const NumberBox& box, auto& field) {
    if (!box.Typed()) return;
    // The field's type picks the parser, so an integer field refuses text that only reads as a
    // decimal number.
    constexpr bool kInteger = std::is_integral_v<std::remove_reference_t<decltype(field)>>;
    const std::string text = box.edit->text().toStdString();
    bool outOfRange = false;
    const auto value = [&] {
      if constexpr (kInteger) {
        return ParseFormInt(text, &outOfRange);
      } else {
        return ParseFormFloat(text, &outOfRange);
      }
    }();
    if (value) {
      field = *value;
    } else {
      // The field keeps the shown value here, so a caller must check unreadable before using the
      // step.
      unreadable(box, kInteger, outOfRange);
    }
  };
  if (method_->currentIndex() != shownMethodRow_) step.method = method_->currentIndex();
  read(powerSupply_, step.powerSupply);
  read(delay_, step.delayMs);
  read(currentLow_, step.currentLow);
  read(currentHigh_, step.currentHigh);
  read(voltageLow_, step.voltageLow);
  read(voltageHigh_, step.voltageHigh);
  ReadChecks(powerOutputs_, step.powerOutputs);
  ReadChecks(switchInputs_, step.switchInputs);
  ReadChecks(ledOutputs_, step.ledOutputs);
  // Only a pair the user typed into is questioned: limits that came inverted are the file's own.
  const auto inverted = [](const NumberBox& low, const NumberBox& high, float lower, float upper) {
    return (low.Typed() || high.Typed()) && lower > upper;
  };
  // Tested after all limits are read, so a typed limit is compared with its untouched partner.
  // With limits 10 and 20, typing 5 as the upper one reports the lower box. Equal limits pass, and
  // the voltage pair is reported only when the current pair is not.
  if (inverted(currentLow_, currentHigh_, step.currentLow, step.currentHigh)) {
    reading.invertedLower = currentLow_.edit;
  } else if (inverted(voltageLow_, voltageHigh_, step.voltageLow, step.voltageHigh)) {
    reading.invertedLower = voltageLow_.edit;
  }
  return reading;
}

bool StepPanel::DetailEdited() const {
  const Reading reading = ReadForm();
  // Values are compared, so 1.0 retyped as 1.00 is no edit. Unreadable text needs its own test
  // because its field still equals the shown one.
  return reading.unreadable || !(reading.step == shownStep_);
}

// The step list is left out, so its own state does not change here.
void StepPanel::SetDetailEnabled(bool enabled) {
  method_->setEnabled(enabled);
  for (QLineEdit* edit : numberEdits()) edit->setEnabled(enabled);
  for (QCheckBox* box : switchInputs_) box->setEnabled(enabled);
  for (QCheckBox* box : powerOutputs_) box->setEnabled(enabled);
  for (QCheckBox* box : ledOutputs_) box->setEnabled(enabled);
}

}  // namespace vordane
