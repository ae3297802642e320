#pragma once
// The step display shared by the editor and the reference panel: a model's step list and one step slot
// in detail (method, delay, power supply, the four limits and the 21 flags). The two panels differ only
// in their control numbers.

#include <QString>
#include <optional>

#include "ui/dialog_builder.h"
#include "specset/spec_set.h"

#include <array>
#include <cstdint>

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

// What the user is told when a number box holds text that is not wholly a number, or one out of the
// field's range: the field's label and the text, quoted.
QString UnreadableNumberMessage(const QString& field, const QString& text, bool integer, bool outOfRange);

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

  // What the detail controls give. A field the user has not changed gives the shown step's value, bit
  // for bit; a number typed gives the float nearest to the text, or a problem when it is not wholly a
  // number. A check box left as shown keeps its byte; a method left as shown keeps the stored one.
  struct Reading {
    StepSpec step;
    QLineEdit* unreadable = nullptr;  // the first number field whose text is no number
    QString problem;                  // what to tell the user about it
    // The lower limit box of a pair typed into whose lower limit is now above its upper one.
    QLineEdit* invertedLower = nullptr;
  };
  Reading ReadForm() const;
  // Whether the detail controls would give another step than the one shown: a value typed and not yet
  // taken in (or text that is no number).
  bool DetailEdited() const;

  void SetDetailEnabled(bool enabled);
  QListWidget* stepList() const { return stepList_; }
  QComboBox* methodList() const { return method_; }
  // The delay, power-supply and limit boxes, where Enter applies 更新.
  std::array<QLineEdit*, 6> numberEdits() const;

 private:
  // A number box and the text it was given with the shown step.
  struct NumberBox {
    QLineEdit* edit;
    const char* label;
    QString shown;
    bool Typed() const;
  };
  void ShowStep(const StepSpec& step);
  void ShowMethod(std::int32_t method);
  static void Show(NumberBox& box, const QString& text);


  QListWidget* stepList_;
  QComboBox* method_;
  NumberBox delay_;
  NumberBox powerSupply_;
  NumberBox currentLow_;
  NumberBox currentHigh_;
  NumberBox voltageLow_;
  NumberBox voltageHigh_;
  std::array<QCheckBox*, 9> switchInputs_{};
  std::array<QCheckBox*, 3> powerOutputs_{};
  std::array<QCheckBox*, 9> ledOutputs_{};
  StepSpec shownStep_;    // the step the detail controls show
  int shownMethodRow_ = -1;  // the method entry selected when it was shown
};

}  // namespace vordane
