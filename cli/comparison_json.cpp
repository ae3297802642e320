/*
 * Builds the JSON text of a comparison by appending to one string, from the totals down through
 * the models to their single differences. The indentation and commas are written by hand, so each
 * helper leaves the separator after its object to its caller.
 */
#include "cli/comparison_json.h"

#include "cli/json_text.h"

namespace vordane::cli {
namespace {

const char* KindText(ModelComparison::Kind kind) {
  switch (kind) {
    case ModelComparison::Kind::Same:
      return "same";
    case ModelComparison::Kind::OnlyInA:
      return "onlyInA";
    case ModelComparison::Kind::OnlyInB:
      return "onlyInB";
    case ModelComparison::Kind::Different:
      break;
  }
  return "different";
}

// One difference on one line.
void AppendDifference(std::string& out, const FieldDifference& difference) {
  out += "        {\"step\": ";
  // A negative step marks a field of the model itself; otherwise index 2 is written as 3.
  out += difference.step < 0 ? "null" : std::to_string(difference.step + 1);
  out += ", \"field\": ";
  AppendJsonString(out, difference.field);
  out += difference.hidden ? ", \"hidden\": true" : ", \"hidden\": false";
  out += ", \"before\": ";
  AppendJsonString(out, difference.before);
  out += ", \"after\": ";
  AppendJsonString(out, difference.after);
  out += "}";
}

void AppendModel(std::string& out, const ModelComparison& model) {
  out += "    {\n      \"model\": " + std::to_string(model.slot + 1) + ",\n      \"name\": ";
  AppendJsonString(out, model.name);
  out += ",\n      \"kind\": \"" + std::string(KindText(model.kind)) + "\",\n      \"differences\": [\n";
  for (std::size_t i = 0; i < model.fields.size(); ++i) {
    AppendDifference(out, model.fields[i]);
    out += i + 1 < model.fields.size() ? ",\n" : "\n";
  }
  out += "      ]\n    }";
}

}  // namespace

std::string ComparisonToJson(const SpecComparison& comparison) {
  std::string out = "{\n";
  out += comparison.Same() ? "  \"same\": true,\n" : "  \"same\": false,\n";
  out += "  \"modelsChanged\": " + std::to_string(comparison.ModelsChanged()) + ",\n";
  out += "  \"itemsChanged\": " + std::to_string(comparison.ItemsChanged()) + ",\n";
  // When the sets are the same the array is closed here, otherwise after the loop. `Same()` must
  // therefore agree with the kinds of the models, or the brackets would not match.
  out += comparison.Same() ? "  \"models\": []\n" : "  \"models\": [\n";
  bool first = true;
  for (const ModelComparison& model : comparison.models) {
    if (model.kind == ModelComparison::Kind::Same) continue;
    // The comma depends on what was already written, not on the index, because models that are the
    // same are skipped: if slots 0 and 2 are skipped, slot 1 gets no comma before it.
    if (!first) out += ",\n";
    first = false;
    AppendModel(out, model);
  }
  if (!comparison.Same()) out += "\n  ]\n";
  out += "}\n";
  return out;
}

}  // namespace vordane::cli
