// The backup file decoder on arbitrary bytes: what it accepts encodes back to exactly the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "device/device_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<vordane::DeviceImage> image = vordane::DecodeDeviceDump(bytes);
  if (image && vordane::EncodeDeviceDump(*image) != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) std::abort();
  return 0;
}
