// Writing the JSON form of the spec set. The text is written here rather than by QJsonDocument, which
// would write each float widened to double ("0.10000000149011612" for 0.1f).
#include "cli/spec_json.h"

#include <bit>
#include <cmath>

#include "cli/hex_text.h"
#include "cli/json_text.h"
#include "text/number_text.h"
#include "text/shift_jis.h"

namespace vordane::cli {
namespace {

// std::to_string takes the byte as an int, so {1, 0, 255} becomes "[1, 0, 255]"; appending the
// byte itself would add a raw character.
template <std::size_t N>
std::string JsonFlags(const std::array<std::uint8_t, N>& flags) {
  std::string text = "[";
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(flags[i]);
  }
  return text + "]";
}

// Writes `"key": value,` on a line of its own.
void AppendMember(std::string& out, std::string_view indent, std::string_view key, std::string_view value) {
  // Neither key nor value is escaped here, so `value` must already be JSON text. The comma is part
  // of the line, so an object's last member cannot be written with this.
  out.append(indent).append("\"").append(key).append("\": ").append(value).append(",\n");
}

// Adds the quotes without escaping, which is enough for the hex digits it is given.
std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

// A name or comment as its text, plus its bytes in hex when the text would not give them back.
void AppendText(std::string& out, std::string_view indent, std::string_view key, std::string_view shiftJis) {
  const QString text = FromShiftJis(shiftJis);
  std::string value;
  AppendJsonString(value, text.toUtf8().toStdString());
  AppendMember(out, indent, key, value);
  // An empty result, for a text that cannot be encoded, also compares unequal, so the bytes are
  // written in that case too.
  if (ToShiftJis(text) != shiftJis) {
    AppendMember(out, indent, std::string(key) + "Bytes", Quoted(HexText(shiftJis)));
  }
}

// The view points into `model` and must not outlive it. For the name "AB" the tail starts at index
// 3, past the NUL, and has 13 bytes. An empty view stands for both no tail and a tail of zeros,
// and the caller then leaves "nameTail" out.
std::string_view NameTail(const ModelSpec& model) {
  const std::size_t textLength = model.NameText().size();
  if (textLength >= model.name.size()) return {};
  const std::string_view tail(model.name.data() + textLength + 1, model.name.size() - textLength - 1);
  return tail.find_first_not_of('\0') == std::string_view::npos ? std::string_view() : tail;
}

void AppendStep(std::string& out, const StepSpec& step) {
  constexpr std::string_view kIndent = "          ";
  out += "        {\n";
  AppendMember(out, kIndent, "method", std::to_string(step.method));
  AppendMember(out, kIndent, "powerSupply", std::to_string(step.powerSupply));
  AppendMember(out, kIndent, "delayMs", std::to_string(step.delayMs));
  AppendMember(out, kIndent, "currentLow", JsonFloat(step.currentLow));
  AppendMember(out, kIndent, "currentHigh", JsonFloat(step.currentHigh));
  AppendMember(out, kIndent, "voltageLow", JsonFloat(step.voltageLow));
  AppendMember(out, kIndent, "voltageHigh", JsonFloat(step.voltageHigh));
  AppendMember(out, kIndent, "powerOutputs", JsonFlags(step.powerOutputs));
  AppendMember(out, kIndent, "switchInputs", JsonFlags(step.switchInputs));
  // Written by hand because AppendMember would leave a comma before the closing brace, which JSON
  // does not allow.
  out.append(kIndent).append("\"ledOutputs\": ").append(JsonFlags(step.ledOutputs)).append("\n");
  out += "        }";
}

void AppendModel(std::string& out, const ModelSpec& model) {
  constexpr std::string_view kIndent = "      ";
  out += "    {\n";
  AppendText(out, kIndent, "name", model.NameText());
  if (const std::string_view tail = NameTail(model); !tail.empty()) {
    AppendMember(out, kIndent, "nameTail", Quoted(HexText(tail)));
  }
  AppendMember(out, kIndent, "packCount", std::to_string(model.packCount));
  AppendText(out, kIndent, "comment", model.comment);
  const int stepCount = ClampCount(model.stepCount, kMaxSteps);
  // With no steps the array opens and closes on this line, and the closing bracket below is
  // skipped.
  out.append(kIndent).append(stepCount == 0 ? "\"steps\": []\n" : "\"steps\": [\n");
  for (int s = 0; s < stepCount; ++s) {
    AppendStep(out, model.steps[static_cast<std::size_t>(s)]);
    // The separator is chosen here because AppendStep ends at its brace with no newline: of two
    // steps, the first gets ",\n" and the second "\n".
    out += s + 1 < stepCount ? ",\n" : "\n";
  }
  if (stepCount > 0) out.append(kIndent).append("]\n");
  out += "    }";
}

}  // namespace

std::string SpecSetToJson(const SpecSet& set) {
  const int modelCount = ClampCount(set.modelCount, kMaxModels);
  std::string out = "{\n";
  // The clamped count is written, not the stored one, so that it equals the number of elements in
  // "models"; ReadSpecSet refuses a form where the two differ.
  AppendMember(out, "  ", "modelCount", std::to_string(modelCount));
  out += modelCount == 0 ? "  \"models\": []\n" : "  \"models\": [\n";
  for (int m = 0; m < modelCount; ++m) {
    AppendModel(out, set.models[static_cast<std::size_t>(m)]);
    out += m + 1 < modelCount ? ",\n" : "\n";
  }
  if (modelCount > 0) out += "  ]\n";
  out += "}\n";
  return out;
}

}  // namespace vordane::cli
