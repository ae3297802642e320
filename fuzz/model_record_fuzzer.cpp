// The model image decoder on arbitrary bytes: the model it fills stays within its capacities and
// encodes back to the same image apart from each step's three padding bytes (ignored on receipt, sent
// as zeros), the comment's place and a clamped step count.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "device/model_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vordane::ModelRecord image{};
  std::copy_n(data, std::min(size, image.size()), image.begin());
  vordane::ModelSpec model;
  model.comment = "kept";
  vordane::DecodeModelRecord(image, model);
  if (model.stepCount < 0 || model.stepCount > vordane::kMaxSteps || model.comment != "kept") std::abort();
  vordane::ModelRecord expected = image;
  for (std::size_t step = 0; step < static_cast<std::size_t>(vordane::kMaxSteps); ++step) {
    const auto padding = expected.begin() + static_cast<std::ptrdiff_t>(16 + vordane::kStepImageBytes * step + 49);
    std::fill(padding, padding + 3, std::uint8_t{0});
  }
  const vordane::ModelRecord again = vordane::EncodeModelRecord(model);
  if (!std::equal(expected.begin(), expected.begin() + 1056, again.begin())) std::abort();
  return 0;
}
