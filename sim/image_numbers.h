#pragma once
// Little-endian numbers at a byte offset of a device image. The simulator keeps its own few lines for
// this, so that the program's byte-order helpers are checked against it rather than shared with it.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vordane::sim {

inline void PutUnsigned(std::span<std::uint8_t> image, std::size_t offset, std::uint32_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) image[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline std::uint32_t GetUnsigned(std::span<const std::uint8_t> image, std::size_t offset, std::size_t bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) value |= std::uint32_t{image[offset + i]} << (8 * i);
  return value;
}

inline void PutInt16(std::span<std::uint8_t> image, std::size_t offset, std::int16_t value) {
  PutUnsigned(image, offset, static_cast<std::uint16_t>(value), 2);
}
inline void PutInt32(std::span<std::uint8_t> image, std::size_t offset, std::int32_t value) {
  PutUnsigned(image, offset, static_cast<std::uint32_t>(value), 4);
}
inline void PutFloat(std::span<std::uint8_t> image, std::size_t offset, float value) {
  PutUnsigned(image, offset, std::bit_cast<std::uint32_t>(value), 4);
}
inline std::int32_t GetInt32(std::span<const std::uint8_t> image, std::size_t offset) {
  return static_cast<std::int32_t>(GetUnsigned(image, offset, 4));
}
inline float GetFloat(std::span<const std::uint8_t> image, std::size_t offset) {
  return std::bit_cast<float>(GetUnsigned(image, offset, 4));
}

}  // namespace vordane::sim
