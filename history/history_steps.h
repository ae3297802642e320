#pragma once
// The steps of the record picked in the history window: step, method, current and voltage against
// their limits, and the step's OK/NG. A value outside its limits and an NG step show in red.

#include <QTableWidget>

#include "device/log_record.h"

namespace vordane {

enum StepColumn {
  kStepNo,
  kStepMethod,
  kStepCurrent,
  kStepCurrentLimits,
  kStepVoltage,
  kStepVoltageLimits,
  kStepResult,
  kStepColumnCount
};

// Empties `table` and sets its columns, each as wide as its widest text; gives the width of the table
// that shows every column whole.
int PrepareStepTable(QTableWidget& table);
// One row per step entry 1 .. StepEntries() - 1 (entry 0 holds no step), each named by its step number.
void ShowRecordSteps(QTableWidget& table, const LogRecord& record);

// The step of entry `entry` as the editor numbers it: "工程 5" for entry 4.
QString StepName(int entry);

// The method's name, or its code when it names none.
QString StepMethodText(std::int32_t method);

bool OutsideLimits(float value, const std::array<float, 2>& limits);

}  // namespace vordane
