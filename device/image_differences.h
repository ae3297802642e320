#pragma once
// The bytes of a device's model image that the model decoded from it does not hold (padding, the place
// of the comment, a step count beyond 20): a write of any model puts its own bytes there, so a
// comparison with the device names them too, and "the same" means the same bytes.

#include <vector>

#include "device/model_record.h"
#include "specset/spec_comparison.h"

namespace vordane {

// Adds to each slot of `comparison` that `images` covers (slot i is images[i], as the device sent it) a
// hidden difference for each run of bytes that the image holds and its decoded model, written back, would
// not ("機種の像のほかのバイト 1064-1067"): what the device has there against what a write puts there.
// `deviceIsA`: the device is side A of the comparison.
void AddImageOnlyDifferences(SpecComparison& comparison, const std::vector<ModelRecord>& images, bool deviceIsA);

}  // namespace vordane
