/*
 * Reads and writes arithmetic values as little-endian bytes by shifting an unsigned integer of the
 * same size, so neither the host's byte order nor the pointer's alignment matters. GetLE and PutLE
 * check no bounds: the caller provides sizeof(T) bytes. AppendLE grows the vector first and lets
 * PutLE fill the new end.
 */
#pragma once
// Little-endian numbers in byte images (files and the device protocol); floats are IEEE 754 singles.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace vordane {

template <typename T>
T GetLE(const std::uint8_t* bytes) {
  static_assert(std::is_arithmetic_v<T>);
  using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                               std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                  std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
  U raw = 0;
  // The bytes 34 12 give 0x34 | 0x12 << 8 = 0x1234 for a 16-bit T.
  for (std::size_t i = 0; i < sizeof(T); ++i) raw = static_cast<U>(raw | (U{bytes[i]} << (8 * i)));
  return std::bit_cast<T>(raw);
}

template <typename T>
void PutLE(std::uint8_t* bytes, T value) {
  static_assert(std::is_arithmetic_v<T>);
  using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                               std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                  std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
  const U raw = std::bit_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(raw >> (8 * i));
}

template <typename T>
void AppendLE(std::vector<std::uint8_t>& out, T value) {
  const std::size_t at = out.size();
  out.resize(at + sizeof(T));
  PutLE(out.data() + at, value);
}

}  // namespace vordane
