#pragma once
// The device image of one model: 1072 bytes, little-endian. Name (16), 20 step images of 52 bytes,
// step count, packing count, four bytes where the comment would be (always zero, ignored on receipt)
// and four reserved bytes that travel with the model unchanged.

#include <array>
#include <cstdint>
#include <span>

#include "device/protocol.h"
#include "specset/spec_set.h"

namespace vordane {

using ModelRecord = std::array<std::uint8_t, kModelRecordBytes>;

inline constexpr std::size_t kStepImageBytes = 52;

ModelRecord EncodeModelRecord(const ModelSpec& model);

// Fills every field of `model` but the comment. A step count outside 0..20 is clamped into it; method
// codes and flag bytes are kept as received, so they go back to the device as they came.
void DecodeModelRecord(std::span<const std::uint8_t, kModelRecordBytes> bytes, ModelSpec& model);

}  // namespace vordane
