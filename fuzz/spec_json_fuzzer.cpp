// The JSON import on arbitrary bytes: what it accepts holds its counts within 0..20, goes to JSON and
// back unchanged (the form is lossless), and stored as a spec file loads back as the same set.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/spec_json.h"
#include "specset/spec_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::string error;
  const std::optional<vordane::SpecSet> set = vordane::cli::SpecSetFromJson(json, error);
  if (!set) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (set->modelCount < 0 || set->modelCount > vordane::kMaxModels) std::abort();
  for (const vordane::ModelSpec& model : set->models) {
    if (model.stepCount < 0 || model.stepCount > vordane::kMaxSteps) std::abort();
  }
  const std::optional<vordane::SpecSet> again =
      vordane::cli::SpecSetFromJson(QByteArray::fromStdString(vordane::cli::SpecSetToJson(*set)), error);
  if (!again || vordane::StoreSpecFile(*again) != vordane::StoreSpecFile(*set)) std::abort();
  vordane::SpecSet loaded;
  if (vordane::LoadSpecFile(vordane::StoreSpecFile(*set), loaded) != vordane::SpecLoadResult::Ok) std::abort();
  if (vordane::StoreSpecFile(loaded) != vordane::StoreSpecFile(*set)) std::abort();
  return 0;
}
