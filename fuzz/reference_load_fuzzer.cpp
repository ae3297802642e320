// The reference loader on arbitrary bytes, reading over a set that an earlier load has filled: a
// failed load leaves the set exactly as it was; a successful one changes only the model blocks the
// file carries (never a comment, a `reserved`, a step slot past the step count or a model past the
// model count), and those blocks store again as the very bytes they were read from.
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

// Every field of every slot set and distinct, so that any write a load should not make shows.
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
      vordane::StepSpec& step = model.steps[static_cast<std::size_t>(s)];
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
  if (vordane::LoadSpecModelBlocks(bytes, set) != vordane::SpecLoadResult::Ok) {
    if (set != kEarlier) std::abort();
    return 0;
  }
  if (set.modelCount < 0 || set.modelCount > kMaxModels) std::abort();
  SpecSet withoutComments = set;
  for (int m = 0; m < kMaxModels; ++m) {
    const auto slot = static_cast<std::size_t>(m);
    const ModelSpec& model = set.models[slot];
    const ModelSpec& earlier = kEarlier.models[slot];
    if (m >= set.modelCount) {
      if (model != earlier) std::abort();
      continue;
    }
    if (model.comment != earlier.comment || model.reserved != earlier.reserved) std::abort();
    if (model.stepCount < 0 || model.stepCount > kMaxSteps) std::abort();
    if (!std::equal(model.steps.begin() + model.stepCount, model.steps.end(),
                    earlier.steps.begin() + model.stepCount)) {
      std::abort();
    }
    withoutComments.models[slot].comment.clear();
  }
  // Stored again, the model blocks are the file's first bytes; each empty comment adds one byte.
  const std::vector<std::uint8_t> stored = vordane::StoreSpecFile(withoutComments);
  const std::size_t blockBytes = stored.size() - static_cast<std::size_t>(set.modelCount);
  if (blockBytes > size ||
      !std::equal(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(blockBytes), data)) {
    std::abort();
  }
  return 0;
}
