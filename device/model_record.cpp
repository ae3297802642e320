/*
 * Translates between a model and its device image by fixed offsets, with an encoder and a decoder
 * that share one set of constants. The two must be changed together, or a field is lost on the
 * round trip. They are not exact inverses: decoding clamps the step count, and bytes that no field
 * covers are encoded as zeros.
 */
#include "device/model_record.h"

#include <algorithm>

#include "text/little_endian.h"

namespace vordane {
namespace {

// Step k starts at 16 + 52 * k: step 19 covers 1004..1055, so the step count follows directly at
// 1056.
constexpr std::size_t kStepsOffset = 16;
constexpr std::size_t kStepCountOffset = 1056;
constexpr std::size_t kPackCountOffset = 1060;
constexpr std::size_t kReservedOffset = 1068;  // 1064..1067 is the comment's place, sent as zeros

// Offsets inside a step image; note that each upper limit comes before its lower one.
constexpr std::size_t kMethod = 0, kPowerSupply = 4, kDelay = 8, kCurrentHigh = 12, kCurrentLow = 16, kVoltageHigh = 20,
                      kVoltageLow = 24, kPowerOutputs = 28, kSwitchInputs = 31, kLedOutputs = 40;

// The flag copies take their lengths from the arrays in StepSpec, which must fit between the
// offsets: at most 3 bytes from 28, 9 from 31 and 12 from 40. A longer array would run into the
// next field or the next step.
void EncodeStep(const StepSpec& step, std::uint8_t* image) {
  PutLE(image + kMethod, step.method);
  PutLE(image + kPowerSupply, step.powerSupply);
  PutLE(image + kDelay, step.delayMs);
  PutLE(image + kCurrentHigh, step.currentHigh);
  PutLE(image + kCurrentLow, step.currentLow);
  PutLE(image + kVoltageHigh, step.voltageHigh);
  PutLE(image + kVoltageLow, step.voltageLow);
  std::copy(step.powerOutputs.begin(), step.powerOutputs.end(), image + kPowerOutputs);
  std::copy(step.switchInputs.begin(), step.switchInputs.end(), image + kSwitchInputs);
  std::copy(step.ledOutputs.begin(), step.ledOutputs.end(), image + kLedOutputs);
}

void DecodeStep(const std::uint8_t* image, StepSpec& step) {
  step.method = GetLE<std::int32_t>(image + kMethod);
  step.powerSupply = GetLE<std::int32_t>(image + kPowerSupply);
  step.delayMs = GetLE<std::int32_t>(image + kDelay);
  step.currentHigh = GetLE<float>(image + kCurrentHigh);
  step.currentLow = GetLE<float>(image + kCurrentLow);
  step.voltageHigh = GetLE<float>(image + kVoltageHigh);
  step.voltageLow = GetLE<float>(image + kVoltageLow);
  std::copy_n(image + kPowerOutputs, step.powerOutputs.size(), step.powerOutputs.begin());
  std::copy_n(image + kSwitchInputs, step.switchInputs.size(), step.switchInputs.begin());
  std::copy_n(image + kLedOutputs, step.ledOutputs.size(), step.ledOutputs.begin());
}

}  // namespace

ModelRecord EncodeModelRecord(const ModelSpec& model) {
  // Zeroed first, so the bytes that nothing below writes go out as zeros.
  ModelRecord record{};
  std::copy(model.name.begin(), model.name.end(), record.begin());
  // Every step slot is encoded, not just the first stepCount, so the contents of unused slots
  // travel too.
  for (std::size_t k = 0; k < model.steps.size(); ++k) {
    EncodeStep(model.steps[k], record.data() + kStepsOffset + kStepImageBytes * k);
  }
  PutLE(record.data() + kStepCountOffset, model.stepCount);
  PutLE(record.data() + kPackCountOffset, model.packCount);
  PutLE(record.data() + kReservedOffset, model.reserved);
  return record;
}

// Fills the caller's model in place and does not touch its comment; ReadAllModels relies on this
// to keep the comments of the models it copied.
void DecodeModelRecord(std::span<const std::uint8_t, kModelRecordBytes> bytes, ModelSpec& model) {
  std::copy_n(bytes.begin(), model.name.size(), model.name.begin());
  for (std::size_t k = 0; k < model.steps.size(); ++k) {
    DecodeStep(bytes.data() + kStepsOffset + kStepImageBytes * k, model.steps[k]);
  }
  // A received 25 becomes 20 and -1 becomes 0, so the original count cannot be recovered from the
  // model.
  model.stepCount = ClampCount(GetLE<std::int32_t>(bytes.data() + kStepCountOffset), kMaxSteps);
  model.packCount = GetLE<std::int32_t>(bytes.data() + kPackCountOffset);
  model.reserved = GetLE<std::int32_t>(bytes.data() + kReservedOffset);
}

}  // namespace vordane
