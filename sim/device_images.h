#pragma once
// The simulated device's own images of a model, the option block and a log record, built from and read
// into the program's plain records by the offsets in sim/device_layout.h.

#include <array>
#include <cstdint>
#include <span>

#include "device/device_options.h"
#include "device/log_record.h"
#include "sim/device_layout.h"
#include "specset/spec_set.h"

namespace vordane::sim {

using ModelImage = std::array<std::uint8_t, layout::model::kBytes>;
using OptionImage = std::array<std::uint8_t, layout::options::kBytes>;
using LogImage = std::array<std::uint8_t, layout::log::kBytes>;

// The comment never travels: its place holds four zero bytes, as does each step's padding.
ModelImage MakeModelImage(const ModelSpec& model);
// Every field as stored, the step count unclamped; the comment stays empty.
ModelSpec ReadModelImage(std::span<const std::uint8_t, layout::model::kBytes> image);

OptionImage MakeOptionImage(const DeviceOptions& options);
DeviceOptions ReadOptionImage(std::span<const std::uint8_t, layout::options::kBytes> image);

LogImage MakeLogImage(const LogRecord& record);

}  // namespace vordane::sim
