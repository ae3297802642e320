#include "editor/step_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>

#include "text/number_text.h"

namespace vordane {
namespace {

QString Format(const char* format, double value) { return QString::fromStdString(FormatC(format, value)); }

template <std::size_t N>
void SetChecks(const std::array<QCheckBox*, N>& boxes, const std::array<std::uint8_t, N>& flags) {
  for (std::size_t i = 0; i < N; ++i) boxes[i]->setChecked(flags[i] != 0);
}

template <std::size_t N>
void ReadChecks(const std::array<QCheckBox*, N>& boxes, std::array<std::uint8_t, N>& flags) {
  for (std::size_t i = 0; i < N; ++i) flags[i] = boxes[i]->isChecked() ? 1 : 0;
}

template <std::size_t N>
std::array<QCheckBox*, N> Boxes(const DialogControls& controls, int firstId) {
  std::array<QCheckBox*, N> boxes{};
  for (std::size_t i = 0; i < N; ++i) boxes[i] = controls.get<QCheckBox>(firstId + static_cast<int>(i));
  return boxes;
}

}  // namespace

QString UnlistedMethodText(std::int32_t method) {
  const bool known = method >= 0 && method < kInspectionMethodCount;
  const QString name = known ? QString::fromLatin1(kInspectionMethodTexts[static_cast<std::size_t>(method)])
                             : QString::fromUtf8("方法 %1").arg(method);
  return name + QString::fromUtf8("（一覧にありません）");
}

QString StepListLine(int index, const StepSpec& step) {
  return QString::fromStdString(FormatC("step %d: %d   %5.1f %5.1f   %5.2f %5.2f", index + 1, step.method,
                                        static_cast<double>(step.currentLow), static_cast<double>(step.currentHigh),
                                        static_cast<double>(step.voltageLow), static_cast<double>(step.voltageHigh)));
}

StepPanel::StepPanel(const DialogControls& controls, const StepPanelIds& ids)
    : stepList_(controls.get<QListWidget>(ids.stepList)),
      method_(controls.get<QComboBox>(ids.method)),
      delay_(controls.get<QLineEdit>(ids.delay)),
      powerSupply_(controls.get<QLineEdit>(ids.powerSupply)),
      currentLow_(controls.get<QLineEdit>(ids.currentLow)),
      currentHigh_(controls.get<QLineEdit>(ids.currentHigh)),
      voltageLow_(controls.get<QLineEdit>(ids.voltageLow)),
      voltageHigh_(controls.get<QLineEdit>(ids.voltageHigh)),
      switchInputs_(Boxes<9>(controls, ids.firstSwitchInput)),
      powerOutputs_(Boxes<3>(controls, ids.firstPowerOutput)),
      ledOutputs_(Boxes<9>(controls, ids.firstLedOutput)) {
  NoteShownStep();  // nothing is typed into a panel that has shown no step yet
}

void StepPanel::ShowModel(const ModelSpec& model, int slot) {
  // Filling the list is display, not the user's choice: no selection-change handler runs.
  const QSignalBlocker blocker(stepList_);
  stepList_->clear();
  const int stepCount = ClampCount(model.stepCount, kMaxSteps);
  for (int i = 0; i < stepCount; ++i) stepList_->addItem(StepListLine(i, model.steps[static_cast<std::size_t>(i)]));
  stepList_->setCurrentRow(slot < stepCount ? slot : -1);
  ShowStep(model.steps[static_cast<std::size_t>(std::clamp(slot, 0, kMaxSteps - 1))]);
  NoteShownStep();
}

void StepPanel::ShowStep(const StepSpec& step) {
  powerSupply_->setText(QString::number(step.powerSupply));
  ShowMethod(step.method);
  SetChecks(powerOutputs_, step.powerOutputs);
  SetChecks(switchInputs_, step.switchInputs);
  SetChecks(ledOutputs_, step.ledOutputs);
  delay_->setText(QString::number(step.delayMs));
  currentLow_->setText(Format("%4.1f", static_cast<double>(step.currentLow)));
  currentHigh_->setText(Format("%4.1f", static_cast<double>(step.currentHigh)));
  voltageLow_->setText(Format("%4.1f", static_cast<double>(step.voltageLow)));
  voltageHigh_->setText(Format("%4.1f", static_cast<double>(step.voltageHigh)));
}

void StepPanel::ShowMethod(std::int32_t method) {
  const QSignalBlocker blocker(method_);
  const bool listed = method >= 0 && method < method_->count();
  method_->setCurrentIndex(listed ? method : -1);
  method_->setPlaceholderText(listed ? QString() : UnlistedMethodText(method));
}

void StepPanel::RefillMethodList(bool withSwWait, std::optional<std::int32_t> storedMethod) {
  const int chosen = method_->currentIndex();
  FillMethodList(withSwWait);
  if (chosen >= 0) {
    ShowMethod(chosen);
  } else if (storedMethod) {
    ShowMethod(*storedMethod);
    shownStep_.method = method_->currentIndex();  // shown by the program, not chosen by the user
  }
}

void StepPanel::FillMethodList(bool withSwWait) {
  const QSignalBlocker blocker(method_);
  method_->clear();
  const int count = withSwWait ? kInspectionMethodCount : kInspectionMethodCount - 1;
  for (int i = 0; i < count; ++i)
    method_->addItem(QString::fromLatin1(kInspectionMethodTexts[static_cast<std::size_t>(i)]));
  method_->setCurrentIndex(-1);
}

float StepPanel::ReadReal(const QLineEdit* edit) const {
  return NarrowToFloat(ParseLenientDouble(edit->text().toStdString()));
}

StepSpec StepPanel::FormStep() const {
  StepSpec step;
  step.method = method_->currentIndex();
  step.powerSupply = ParseLenientInt(powerSupply_->text().toStdString());
  step.delayMs = ParseLenientInt(delay_->text().toStdString());
  step.currentLow = ReadReal(currentLow_);
  step.currentHigh = ReadReal(currentHigh_);
  step.voltageLow = ReadReal(voltageLow_);
  step.voltageHigh = ReadReal(voltageHigh_);
  ReadChecks(powerOutputs_, step.powerOutputs);
  ReadChecks(switchInputs_, step.switchInputs);
  ReadChecks(ledOutputs_, step.ledOutputs);
  return step;
}

void StepPanel::SetDetailEnabled(bool enabled) {
  for (QWidget* widget : std::initializer_list<QWidget*>{method_, delay_, powerSupply_, currentLow_, currentHigh_,
                                                         voltageLow_, voltageHigh_}) {
    widget->setEnabled(enabled);
  }
  for (QCheckBox* box : switchInputs_) box->setEnabled(enabled);
  for (QCheckBox* box : powerOutputs_) box->setEnabled(enabled);
  for (QCheckBox* box : ledOutputs_) box->setEnabled(enabled);
}

}  // namespace vordane
