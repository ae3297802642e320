/*
 * Builds the listing by appending lines to one string, model by model and step by step. Names and
 * comments are decoded from Shift_JIS and passed through ForPeople before they are added. Models
 * and steps are numbered from 1, while the arrays behind them count from 0.
 */
#include "cli/spec_listing.h"

#include <QStringList>

#include "text/number_text.h"
#include "text/people_text.h"
#include "text/shift_jis.h"

namespace vordane::cli {
namespace {

// Names and comments as people read them: control characters shown, not acted on.
std::string Utf8(std::string_view shiftJis) { return ForPeople(FromShiftJis(shiftJis)); }

// The labels of the flags that are set (any byte but 0, as the editor's check boxes show them).
template <std::size_t N>
std::string SetFlags(const std::array<std::uint8_t, N>& flags, const std::array<const char*, N>& labels) {
  // Flags {1, 0, 2} give the first and third labels with a space between them; with no flag set
  // the text is "none".
  std::string text;
  for (std::size_t i = 0; i < N; ++i) {
    if (flags[i] == 0) continue;
    if (!text.empty()) text += ' ';
    text += labels[i];
  }
  return text.empty() ? "none" : text;
}

std::string Limits(float low, float high, const char* unit) {
  return ShortestFloatText(low) + " to " + ShortestFloatText(high) + " " + unit;
}

// A multi-line comment keeps its lines, each further line indented under the first.
std::string CommentLines(std::string_view shiftJis, std::string_view indent) {
  QString comment = FromShiftJis(shiftJis);
  // Removing the carriage returns first makes "\r\n" split as one line break, with nothing left
  // over at the line's end.
  comment.remove(QLatin1Char('\r'));
  const QStringList lines = comment.split(QLatin1Char('\n'));
  // split() returns at least one element even for an empty comment, so front() exists. Lines go
  // through ForPeople one by one, because the line breaks themselves are control characters and
  // are to be kept.
  std::string text = ForPeople(lines.front());
  for (qsizetype i = 1; i < lines.size(); ++i) text += "\n" + std::string(indent) + ForPeople(lines[i]);
  return text;
}

void AppendStep(std::string& out, int number, const StepSpec& step) {
  out += "  step " + std::to_string(number) + ": " + InspectionMethodText(step.method) + "\n";
  out += "    power supply: " + std::to_string(step.powerSupply) + "\n";
  out += "    delay: " + std::to_string(step.delayMs) + " ms\n";
  out += "    current: " + Limits(step.currentLow, step.currentHigh, "mA") + "\n";
  out += "    voltage: " + Limits(step.voltageLow, step.voltageHigh, "V") + "\n";
  out += "    power outputs: " + SetFlags(step.powerOutputs, kPowerOutputLabels) + "\n";
  out += "    switch inputs: " + SetFlags(step.switchInputs, kSwitchInputLabels) + "\n";
  out += "    LED outputs: " + SetFlags(step.ledOutputs, kLedOutputLabels) + "\n";
}

}  // namespace

std::string SpecListing(const SpecSet& set) {
  const int modelCount = ClampCount(set.modelCount, kMaxModels);
  std::string out = "models in use: " + std::to_string(modelCount) + "\n";
  for (int m = 0; m < modelCount; ++m) {
    const ModelSpec& model = set.models[static_cast<std::size_t>(m)];
    const int stepCount = ClampCount(model.stepCount, kMaxSteps);
    out += "\nmodel " + std::to_string(m + 1) + ": \"" + Utf8(model.NameText()) + "\"\n";
    out += "  packing count: " + std::to_string(model.packCount) + "\n";
    // The 11 spaces are the width of "  comment: ", so further lines start under the first. An
    // empty comment leaves no space after the colon.
    out += "  comment:" + (model.comment.empty() ? "" : " " + CommentLines(model.comment, "           ")) + "\n";
    out += "  steps in use: " + std::to_string(stepCount) + "\n";
    for (int s = 0; s < stepCount; ++s) AppendStep(out, s + 1, model.steps[static_cast<std::size_t>(s)]);
  }
  return out;
}

}  // namespace vordane::cli
