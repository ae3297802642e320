#pragma once
// The texts of a spec sheet, as plain strings: the page header, a model's heading and the cells of its
// step table. Numbers are written independently of the user's locale ("2.5" under every locale).

#include <QString>
#include <QStringList>

#include "sheet/sheet_source.h"
#include "specset/spec_set.h"

namespace vordane {

// The page header's text before the page number: the file's name, when it was last written, the first
// 12 hex digits of its SHA-256, "未保存" for a sheet that does not show what the file holds, and the
// load's notice when the file's comments could not be read.
QString SheetHeaderText(const SheetSource& source);
// "n / N".
QString SheetPageText(int page, int pageCount);

// A model's slot as the editor names it ("#01") and its name.
QString SheetModelTitle(int slot, const ModelSpec& model);
QString SheetPackCountText(const ModelSpec& model);
// A comment's lines: CR LF, a lone LF and a lone CR each end a line. Other control characters are shown
// as \xNN, so that nothing in a comment is drawn as nothing.
QStringList SheetCommentLines(const ModelSpec& model);

// The columns of a step's row, left to right.
enum class StepColumn { Number, Method, Delay, PowerSupply, Current, Voltage, SwitchInputs, PowerOutputs, LedOutputs };
inline constexpr int kStepColumnCount = 9;

QString StepColumnTitle(StepColumn column);
// Step slot `index` as the editor names it ("step 1" for slot 0), and its fields: the method's name
// (a code without one as its number), the limits lower before upper with the digits the float holds and
// their unit, and the labels of the inputs and outputs that are on.
QString StepCellText(StepColumn column, int index, const StepSpec& step);

}  // namespace vordane
