// The reference loader on arbitrary bytes, reading over a set that an earlier load has filled: a
// failed load leaves the set exactly as it was; a successful one leaves nothing of the earlier set
// (every step slot past a step count and every model past the model count is fresh), and what it
// loaded stores again as the very bytes it was read from when its comments were read.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "specset/spec_file.h"

namespace {

using vordane::kMaxModels;
using vordane::kMaxSteps;
using vordane::ModelSpec;
using vordane::SpecSet;
using vordane::StepSpec;

// Every field of every slot set and distinct, so that anything a load leaves behind shows.
SpecSet EarlierReference() {
  SpecSet set;
  set.modelCount = 7;
  for (int m = 0; m < kMaxModels; ++m) {
    ModelSpec& model = set.models[static_cast<std::size_t>(m)];
    model.name.fill(static_cast<char>('A' + m));
    model.stepCount = m % (kMaxSteps + 1);
    model.packCount = 1000 + m;
    model.comment = "earlier";
    model.reserved = 77;
    for (int s = 0; s < kMaxSteps; ++s) {
      StepSpec& step = model.steps[static_cast<std::size_t>(s)];
      step.method = s;
      step.delayMs = 100 * m + s;
      step.currentLow = 1.5f;
      step.voltageHigh = 2.5f;
      step.ledOutputs.fill(1);
    }
  }
  return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const SpecSet kEarlier = EarlierReference();
  const std::span<const std::uint8_t> bytes(data, size);
  SpecSet set = kEarlier;
  const vordane::SpecLoadResult result = vordane::LoadFreshSpecSet(bytes, set);
  if (result == vordane::SpecLoadResult::UnexpectedFormat) {
    if (set != kEarlier) std::abort();
    return 0;
  }
  if (set.modelCount < 0 || set.modelCount > kMaxModels) std::abort();
  for (int m = 0; m < kMaxModels; ++m) {
    const ModelSpec& model = set.models[static_cast<std::size_t>(m)];
    if (m >= set.modelCount) {
      if (model != ModelSpec{}) std::abort();
      continue;
    }
    if (model.reserved != 0 || model.stepCount < 0 || model.stepCount > kMaxSteps) std::abort();
    if (!std::all_of(model.steps.begin() + model.stepCount, model.steps.end(),
                     [](const StepSpec& step) { return step == StepSpec{}; })) {
      std::abort();
    }
  }
  if (result != vordane::SpecLoadResult::Ok) return 0;
  const std::vector<std::uint8_t> stored = vordane::StoreSpecFile(set);
  if (stored.size() > size || !std::equal(stored.begin(), stored.end(), data)) std::abort();
  return 0;
}
