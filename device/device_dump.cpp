/*
 * Packs a device image into one block of bytes and unpacks it again. The block is a header, the
 * model records, the options if there are any, and a CRC-32 of all that precedes it. Both
 * directions take the length from DumpBytes, and decoding checks header, length and checksum
 * before it copies anything into an image.
 */
#include "device/device_dump.h"

#include <algorithm>
#include <cstring>

#include "text/little_endian.h"

namespace vordane {
namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'V', 'R', 'X', 'D', 'U', 'M', 'P', 0x1A};
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::size_t kHeaderBytes = 20;
constexpr std::size_t kCrcBytes = 4;

std::size_t DumpBytes(bool withOptions) {
  return kHeaderBytes + kMaxModels * kModelRecordBytes + (withOptions ? kDeviceOptionsBytes : 0) + kCrcBytes;
}

}  // namespace

// The common reflected CRC-32, as in zip and PNG: "123456789" gives 0xCBF43926, and empty input
// gives 0. The table is built once, on the first call.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < entries.size(); ++n) {
      std::uint32_t c = n;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> EncodeDeviceDump(const DeviceImage& image) {
  // The vector starts out zeroed. Header bytes 18 and 19 are not written below and so stay 0,
  // which DecodeDeviceDump requires.
  std::vector<std::uint8_t> bytes(DumpBytes(image.options.has_value()));
  std::copy(kMagic.begin(), kMagic.end(), bytes.begin());
  PutLE(bytes.data() + 8, kFormatVersion);
  PutLE(bytes.data() + 10, static_cast<std::uint16_t>(kMaxModels));
  PutLE(bytes.data() + 12, static_cast<std::uint16_t>(kModelRecordBytes));
  PutLE(bytes.data() + 14, static_cast<std::uint16_t>(image.options ? 1 : 0));
  PutLE(bytes.data() + 16, static_cast<std::uint16_t>(kDeviceOptionsBytes));
  std::uint8_t* at = bytes.data() + kHeaderBytes;
  for (const ModelRecord& model : image.models) at = std::copy(model.begin(), model.end(), at);
  if (image.options) at = std::copy(image.options->begin(), image.options->end(), at);
  // `at` now stands 4 bytes before the end, because DumpBytes counted the options under the same
  // condition.
  PutLE(at, Crc32(std::span(bytes).first(bytes.size() - kCrcBytes)));
  return bytes;
}

std::optional<DeviceImage> DecodeDeviceDump(std::span<const std::uint8_t> bytes) {
  // The size is tested first, since the magic and the header fields are read without further
  // bounds checks.
  if (bytes.size() < kHeaderBytes + kCrcBytes || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    return std::nullopt;
  }
  const std::uint16_t optionBlocks = GetLE<std::uint16_t>(bytes.data() + 14);
  if (GetLE<std::uint16_t>(bytes.data() + 8) != kFormatVersion ||
      GetLE<std::uint16_t>(bytes.data() + 10) != kMaxModels ||
      GetLE<std::uint16_t>(bytes.data() + 12) != kModelRecordBytes || optionBlocks > 1 ||
      GetLE<std::uint16_t>(bytes.data() + 16) != kDeviceOptionsBytes || GetLE<std::uint16_t>(bytes.data() + 18) != 0 ||
      bytes.size() != DumpBytes(optionBlocks == 1)) {
    return std::nullopt;
  }
  const std::size_t checked = bytes.size() - kCrcBytes;
  if (GetLE<std::uint32_t>(bytes.data() + checked) != Crc32(bytes.first(checked))) return std::nullopt;
  DeviceImage image;
  const std::uint8_t* at = bytes.data() + kHeaderBytes;
  for (ModelRecord& model : image.models) {
    std::memcpy(model.data(), at, model.size());
    at += model.size();
  }
  if (optionBlocks == 1) {
    // The optional must hold a block before memcpy can write into it.
    image.options.emplace();
    std::memcpy(image.options->data(), at, image.options->size());
  }
  return image;
}

}  // namespace vordane
