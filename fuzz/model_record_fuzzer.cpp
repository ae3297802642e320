// The model image decoder on arbitrary bytes: the model it fills stays within its capacities and
// encodes back to the same image apart from the comment's place and a clamped step count.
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
  const vordane::ModelRecord again = vordane::EncodeModelRecord(model);
  if (!std::equal(image.begin(), image.begin() + 1056, again.begin())) std::abort();
  return 0;
}
