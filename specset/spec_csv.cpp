#include "specset/spec_csv.h"

#include "text/csv_text.h"

namespace vordane {

std::string WriteSpecCsv(const SpecSet& set) {
  std::string text;
  for (int m = 0; m < ClampCount(set.modelCount, kMaxModels); ++m) {
    const ModelSpec& model = set.models[static_cast<std::size_t>(m)];
    text += std::to_string(m + 1);
    text += ',';
    AppendCsvField(text, model.NameText());
    text += ',';
    AppendCsvField(text, model.comment);
    text += '\n';
  }
  return ToCrLf(text);
}

}  // namespace vordane
