#pragma once
// A full spec set for the sheet: 20 models of 20 steps, Japanese names and comments of several lines,
// every method, limits whose digits a careless format loses, inputs and outputs from none to all.

#include <QString>
#include <QStringList>

#include "specset/spec_set.h"

namespace vordane::test {

// A limit and the text the sheet must show for it: one decimal where that holds the float, else the
// fewest digits that do.
struct LimitText {
  float value;
  const char* text;
};
extern const LimitText kSheetLimits[18];

SpecSet FullSheetSet();

// What the sheet shows of each model of FullSheetSet(), in the sheet's text as pdftotext gives it.
QString ExpectedName(const ModelSpec& model);
QStringList ExpectedCommentLines(const ModelSpec& model);
// Step `index` of a model as one line of the table: its cells left to right, one blank apart.
QString ExpectedStepLine(int index, const StepSpec& step);

}  // namespace vordane::test
