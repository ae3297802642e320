// The spec-file loader and the reference loader on arbitrary bytes: no crash, no leak, no allocation
// driven by a length field, and a loaded set always within its capacities.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "specset/spec_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  vordane::SpecSet set;
  if (vordane::LoadSpecFile(bytes, set) != vordane::SpecLoadResult::UnexpectedFormat) {
    if (set.modelCount < 0 || set.modelCount > vordane::kMaxModels) std::abort();
    for (const auto& model : set.models) {
      if (model.stepCount < 0 || model.stepCount > vordane::kMaxSteps) std::abort();
    }
    // What loaded must store again without trouble.
    (void)vordane::StoreSpecFile(set);
  }
  vordane::SpecSet reference;
  (void)vordane::LoadFreshSpecSet(bytes, reference);
  return 0;
}
