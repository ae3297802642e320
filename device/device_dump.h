#pragma once
// A backup of the device: its 20 model images exactly as the device sent them (reserved bytes and
// unused step slots included) and its 48-byte option block, in a file that is refused whole when any
// byte of it is damaged.
//
// Layout, little-endian:
//   0  8 bytes  magic "VRXDUMP" and 0x1A
//   8  u16      format version (1)
//  10  u16      model count (20)
//  12  u16      bytes per model image (1072)
//  14  u16      option blocks (0: the firmware has none, or 1)
//  16  u16      bytes per option block (48)
//  18  u16      zero
//  20           the model images, slot 0 first, then the option block when there is one
//  end-4 u32    CRC-32 (IEEE 802.3, as zip and PNG use it) of every byte before it

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "device/model_record.h"

namespace vordane {

using OptionBlock = std::array<std::uint8_t, kDeviceOptionsBytes>;

struct DeviceImage {
  std::array<ModelRecord, kMaxModels> models{};
  std::optional<OptionBlock> options;

  friend bool operator==(const DeviceImage&, const DeviceImage&) = default;
};

std::vector<std::uint8_t> EncodeDeviceDump(const DeviceImage& image);

// nullopt unless the bytes are a whole dump of this format with a matching checksum.
std::optional<DeviceImage> DecodeDeviceDump(std::span<const std::uint8_t> bytes);

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace vordane
