#pragma once
// The device's option block, 48 bytes. The program interprets only the first field; the other 44 bytes
// are the device's own and go back exactly as they were last read.

#include <array>
#include <cstdint>
#include <span>

#include "device/protocol.h"

namespace vordane {

struct DeviceOptions {
  std::int32_t TargetRemovalNg = 0;  // 1: removing the target during an inspection counts as NG
  std::array<std::uint8_t, kDeviceOptionsBytes - 4> deviceSettings{};

  friend bool operator==(const DeviceOptions&, const DeviceOptions&) = default;
};

std::array<std::uint8_t, kDeviceOptionsBytes> EncodeDeviceOptions(const DeviceOptions& options);
DeviceOptions DecodeDeviceOptions(std::span<const std::uint8_t, kDeviceOptionsBytes> bytes);

}  // namespace vordane
