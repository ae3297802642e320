// The option block decoder on arbitrary bytes: the block goes back to the device exactly as it came.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "device/device_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, vordane::kDeviceOptionsBytes> block{};
  std::copy_n(data, std::min(size, block.size()), block.begin());
  if (vordane::EncodeDeviceOptions(vordane::DecodeDeviceOptions(block)) != block) std::abort();
  return 0;
}
