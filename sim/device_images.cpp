/*
 * Converts models, options and log records between the program's structs and the simulated
 * device's byte images, one field at a time. Models and options go both ways; log records are only
 * written. Every image starts zeroed, so bytes that no field covers go out as zero. The Make and
 * Read functions for one block must use the same offsets, and no value is checked or clamped on
 * the way.
 */
#include "sim/device_images.h"

#include <algorithm>

#include "sim/image_numbers.h"

namespace vordane::sim {
namespace {

namespace model = layout::model;
namespace step = layout::step;
namespace options = layout::options;
namespace log = layout::log;

// Slot 1 starts at 16 + 52 = 68; slot 19 starts at 1004 and ends at 1056, just where the step
// count follows.
std::size_t StepAt(std::size_t slot) { return model::kSteps + slot * model::kStepBytes; }

template <std::size_t N>
void PutBytes(std::span<std::uint8_t> image, std::size_t offset, const std::array<std::uint8_t, N>& bytes) {
  // The length comes from the array type alone, and neither helper checks it against the image, so
  // offset + N must stay within the image.
  std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
}
template <std::size_t N>
void GetBytes(std::span<const std::uint8_t> image, std::size_t offset, std::array<std::uint8_t, N>& bytes) {
  std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), N, bytes.begin());
}

// Writes 49 of the step's 52 bytes; the last three keep the zeros of the fresh image. The upper
// limit goes before the lower one, the reverse of a log record.
void PutStep(std::span<std::uint8_t> image, std::size_t at, const StepSpec& s) {
  PutInt32(image, at + step::kMethod, s.method);
  PutInt32(image, at + step::kPowerSupply, s.powerSupply);
  PutInt32(image, at + step::kDelayMs, s.delayMs);
  PutFloat(image, at + step::kCurrentHigh, s.currentHigh);
  PutFloat(image, at + step::kCurrentLow, s.currentLow);
  PutFloat(image, at + step::kVoltageHigh, s.voltageHigh);
  PutFloat(image, at + step::kVoltageLow, s.voltageLow);
  PutBytes(image, at + step::kPowerOutputs, s.powerOutputs);
  PutBytes(image, at + step::kSwitchInputs, s.switchInputs);
  PutBytes(image, at + step::kLedOutputs, s.ledOutputs);
}

StepSpec GetStep(std::span<const std::uint8_t> image, std::size_t at) {
  StepSpec s;
  s.method = GetInt32(image, at + step::kMethod);
  s.powerSupply = GetInt32(image, at + step::kPowerSupply);
  s.delayMs = GetInt32(image, at + step::kDelayMs);
  s.currentHigh = GetFloat(image, at + step::kCurrentHigh);
  s.currentLow = GetFloat(image, at + step::kCurrentLow);
  s.voltageHigh = GetFloat(image, at + step::kVoltageHigh);
  s.voltageLow = GetFloat(image, at + step::kVoltageLow);
  GetBytes(image, at + step::kPowerOutputs, s.powerOutputs);
  GetBytes(image, at + step::kSwitchInputs, s.switchInputs);
  GetBytes(image, at + step::kLedOutputs, s.ledOutputs);
  return s;
}

}  // namespace

ModelImage MakeModelImage(const ModelSpec& m) {
  // Ties the layout to the structs: a name of another size or another number of steps stops the
  // build instead of shifting the fields behind it.
  static_assert(sizeof m.name == model::kNameBytes && sizeof m.steps == model::kStepSlots * sizeof(StepSpec));
  ModelImage image{};
  std::copy(m.name.begin(), m.name.end(), image.begin() + model::kName);
  // All 20 slots are written whatever stepCount says, so steps beyond the count survive a round
  // trip.
  for (std::size_t k = 0; k < model::kStepSlots; ++k) PutStep(image, StepAt(k), m.steps[k]);
  PutInt32(image, model::kStepCount, m.stepCount);
  PutInt32(image, model::kPackCount, m.packCount);
  PutInt32(image, model::kReserved, m.reserved);
  return image;
}

// The span's fixed extent makes the full 1072 bytes part of the type, so no length check is needed
// here. The comment place is not read.
ModelSpec ReadModelImage(std::span<const std::uint8_t, model::kBytes> image) {
  ModelSpec m;
  std::copy_n(image.begin() + model::kName, model::kNameBytes, m.name.begin());
  for (std::size_t k = 0; k < model::kStepSlots; ++k) m.steps[k] = GetStep(image, StepAt(k));
  m.stepCount = GetInt32(image, model::kStepCount);
  m.packCount = GetInt32(image, model::kPackCount);
  m.reserved = GetInt32(image, model::kReserved);
  return m;
}

OptionImage MakeOptionImage(const DeviceOptions& o) {
  // The device's own settings pass through as opaque bytes; only their total size has to match.
  static_assert(sizeof o.deviceSettings == options::kDeviceSettingsBytes);
  OptionImage image{};
  PutInt32(image, options::kTargetRemovalNg, o.TargetRemovalNg);
  PutBytes(image, options::kDeviceSettings, o.deviceSettings);
  return image;
}

DeviceOptions ReadOptionImage(std::span<const std::uint8_t, options::kBytes> image) {
  DeviceOptions o;
  o.TargetRemovalNg = GetInt32(image, options::kTargetRemovalNg);
  GetBytes(image, options::kDeviceSettings, o.deviceSettings);
  return o;
}

LogImage MakeLogImage(const LogRecord& r) {
  static_assert(sizeof r.modelName == log::kModelNameBytes && sizeof r.current == log::kEntries * sizeof(float));
  LogImage image{};
  // The year goes out as the record holds it, already counted from 1980; subtracting again here
  // would shift it twice.
  PutInt16(image, log::kYear, r.year);
  PutInt16(image, log::kMonth, r.month);
  PutInt16(image, log::kDay, r.day);
  PutInt16(image, log::kHour, r.hour);
  PutInt16(image, log::kMinute, r.minute);
  PutInt16(image, log::kSecond, r.second);
  for (std::size_t i = 0; i < log::kEntries; ++i) {
    // Single values are 4 bytes apart and limit pairs 8, lower first. Entry 3 has its current at
    // 12 + 12 = 24 and its current limits at 172 + 24 = 196 and 200.
    PutFloat(image, log::kCurrent + 4 * i, r.current[i]);
    PutFloat(image, log::kVoltage + 4 * i, r.voltage[i]);
    PutFloat(image, log::kCurrentLimit + 8 * i, r.currentLimit[i][0]);
    PutFloat(image, log::kCurrentLimit + 8 * i + 4, r.currentLimit[i][1]);
    PutFloat(image, log::kVoltageLimit + 8 * i, r.voltageLimit[i][0]);
    PutFloat(image, log::kVoltageLimit + 8 * i + 4, r.voltageLimit[i][1]);
    PutInt32(image, log::kStepMethod + 4 * i, r.stepMethod[i]);
    PutInt32(image, log::kStepResult + 4 * i, r.stepResult[i]);
  }
  PutInt32(image, log::kStepCount, r.stepCount);
  PutInt32(image, log::kResult, r.result);
  PutInt32(image, log::kNo, r.no);
  PutInt32(image, log::kModelIndex, r.modelIndex);
  std::copy(r.modelName.begin(), r.modelName.end(), image.begin() + log::kModelName);
  PutInt32(image, log::kCount, r.count);
  PutInt32(image, log::kSum, r.sum);
  PutInt32(image, log::kDevice, r.device);
  PutInt32(image, log::kReserved, r.reserved);
  return image;
}

}  // namespace vordane::sim
