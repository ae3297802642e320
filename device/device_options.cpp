/*
 * Converts the option block between its 48 bytes and DeviceOptions: a little-endian number in
 * bytes 0 to 3, the rest copied untouched, so that decoding and encoding again gives the same
 * bytes.
 */
#include "device/device_options.h"

#include <algorithm>

#include "text/little_endian.h"

namespace vordane {

std::array<std::uint8_t, kDeviceOptionsBytes> EncodeDeviceOptions(const DeviceOptions& options) {
  std::array<std::uint8_t, kDeviceOptionsBytes> bytes{};
  PutLE(bytes.data(), options.TargetRemovalNg);
  std::copy(options.deviceSettings.begin(), options.deviceSettings.end(), bytes.begin() + 4);
  return bytes;
}

DeviceOptions DecodeDeviceOptions(std::span<const std::uint8_t, kDeviceOptionsBytes> bytes) {
  DeviceOptions options;
  options.TargetRemovalNg = GetLE<std::int32_t>(bytes.data());
  std::copy(bytes.begin() + 4, bytes.end(), options.deviceSettings.begin());
  return options;
}

}  // namespace vordane
