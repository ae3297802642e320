#pragma once
// The step display shared by the editor and the reference panel: a model's step list and one step slot
// in detail (method, delay, power supply, the four limits and the 21 flags). The two panels differ only
// in their control numbers.

#include <QString>
#include <optional>

#include "ui/dialog_builder.h"
#include "specset/spec_set.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace vordane {

struct StepPanelIds {
  int stepList;
  int method;
  int delay;
  int powerSupply;
  int currentLow, currentHigh, voltageLow, voltageHigh;
  int firstSwitchInput;  // IN0..IN8
  int firstPowerOutput;  // OUT0, OUT3, OUT6
  int firstLedOutput;    // OUT1 .. OUT8A
};

inline constexpr StepPanelIds kEditorStepPanel = {1002, 1028, 1031, 1036, 1024, 1025, 1026, 1027, 1003, 1012, 1015};
inline constexpr StepPanelIds kReferenceStepPanel = {1044, 1070, 1071, 1072, 1066, 1067, 1068, 1069, 1045, 1054, 1057};

// The step list's line for step `index` (0-based): "step %d: %d   %5.1f %5.1f   %5.2f %5.2f".
QString StepListLine(int index, const StepSpec& step);

// What the method list shows for a stored method that has no entry in it (a method of newer firmware, or
// a code no firmware knows): the method is kept, and the user sees that it is not listed.
QString UnlistedMethodText(std::int32_t method);

class StepPanel {
 public:
  StepPanel(const DialogControls& controls, const StepPanelIds& ids);

  // Fills the step list with the model's steps in use, selects row `slot` (none when it is no row) and
  // shows step slot `slot` in the detail controls.
  void ShowModel(const ModelSpec& model, int slot);

  // Refills the method list; "SW WAIT" only when the firmware offers it.
  void FillMethodList(bool withSwWait);
  // Refills it for a device found later, keeping what it shows: the user's choice, or else `storedMethod`
  // of the step shown when there is one.
  void RefillMethodList(bool withSwWait, std::optional<std::int32_t> storedMethod);

  // The step as the detail controls give it: method index (-1 when no entry is selected), flags as 0/1, numbers read
  // leniently. The limits are narrowed to single precision.
  StepSpec FormStep() const;
  // Whether the detail controls would give another step than they gave when the step was shown: a
  // value typed and not yet taken in. A number shown rounded and left alone is no change.
  bool DetailEdited() const { return FormStep() != shownStep_; }

  void SetDetailEnabled(bool enabled);
  QListWidget* stepList() const { return stepList_; }
  QComboBox* methodList() const { return method_; }

 private:
  void ShowStep(const StepSpec& step);
  void ShowMethod(std::int32_t method);
  float ReadReal(const QLineEdit* edit) const;
  // Remembers what the detail controls give now, as shown.
  void NoteShownStep() { shownStep_ = FormStep(); }

  QListWidget* stepList_;
  QComboBox* method_;
  QLineEdit* delay_;
  QLineEdit* powerSupply_;
  QLineEdit* currentLow_;
  QLineEdit* currentHigh_;
  QLineEdit* voltageLow_;
  QLineEdit* voltageHigh_;
  std::array<QCheckBox*, 9> switchInputs_{};
  std::array<QCheckBox*, 3> powerOutputs_{};
  std::array<QCheckBox*, 9> ledOutputs_{};
  StepSpec shownStep_;  // what the detail controls gave when the step was shown
};

}  // namespace vordane
