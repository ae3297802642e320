#pragma once
// The device's byte layouts as the simulated device knows them, offset by offset. The simulator builds
// and reads every image from these numbers alone, never through the program's codecs, so that a field
// the program puts at the wrong place shows up as a wrong answer instead of being mirrored back.

#include <cstddef>
#include <cstdint>

namespace vordane::sim::layout {

// A request: command byte, parameter byte, u16 length; a write's `length` payload bytes follow.
namespace request {
inline constexpr std::size_t kCommand = 0;
inline constexpr std::size_t kParameter = 1;
inline constexpr std::size_t kLength = 2;
inline constexpr std::size_t kHeaderBytes = 4;
inline constexpr std::uint8_t kWriteBit = 0x80;  // set in the code of every write
}  // namespace request

inline constexpr std::size_t kAckBytes = 2;
inline constexpr std::size_t kTextBytes = 32;  // name and version replies, NUL-ended

namespace command {
inline constexpr std::uint8_t kReadDeviceName = 0x01;
inline constexpr std::uint8_t kReadVersionText = 0x03;
inline constexpr std::uint8_t kReadCurrentModel = 0x04;
inline constexpr std::uint8_t kReadModelRecord = 0x07;
inline constexpr std::uint8_t kGetLogCount = 0x08;
inline constexpr std::uint8_t kReadLogRecord = 0x09;
inline constexpr std::uint8_t kReadDeviceOptions = 0x0A;
inline constexpr std::uint8_t kSelectModel = 0x82;
inline constexpr std::uint8_t kWriteModelRecord = 0x85;
inline constexpr std::uint8_t kSetLogReadIndex = 0x86;
inline constexpr std::uint8_t kWriteDeviceOptions = 0x87;
}  // namespace command

// One model slot: 1072 bytes.
namespace model {
inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kNameBytes = 16;
inline constexpr std::size_t kSteps = 16;
inline constexpr std::size_t kStepSlots = 20;
inline constexpr std::size_t kStepBytes = 52;
inline constexpr std::size_t kStepCount = 1056;
inline constexpr std::size_t kPackCount = 1060;
inline constexpr std::size_t kCommentPlace = 1064;  // always zero on the wire
inline constexpr std::size_t kReserved = 1068;
inline constexpr std::size_t kBytes = 1072;
static_assert(kSteps + kStepSlots * kStepBytes == kStepCount);
static_assert(kReserved + 4 == kBytes);
}  // namespace model

// One step inside a model slot, at model::kSteps + k * model::kStepBytes. Upper limits come first.
namespace step {
inline constexpr std::size_t kMethod = 0;
inline constexpr std::size_t kPowerSupply = 4;
inline constexpr std::size_t kDelayMs = 8;
inline constexpr std::size_t kCurrentHigh = 12;
inline constexpr std::size_t kCurrentLow = 16;
inline constexpr std::size_t kVoltageHigh = 20;
inline constexpr std::size_t kVoltageLow = 24;
inline constexpr std::size_t kPowerOutputs = 28;  // OUT0, OUT3, OUT6
inline constexpr std::size_t kPowerOutputCount = 3;
inline constexpr std::size_t kSwitchInputs = 31;  // IN0 to IN8
inline constexpr std::size_t kSwitchInputCount = 9;
inline constexpr std::size_t kLedOutputs = 40;  // OUT1, OUT2, OUT2A, OUT4, OUT5, OUT5A, OUT7, OUT8, OUT8A
inline constexpr std::size_t kLedOutputCount = 9;
inline constexpr std::size_t kPadding = 49;  // three zero bytes
static_assert(kLedOutputs + kLedOutputCount == kPadding);
static_assert(kPadding + 3 == model::kStepBytes);
}  // namespace step

// The option block: 48 bytes, of which only the first field has a meaning to the program.
namespace options {
inline constexpr std::size_t kTargetRemovalNg = 0;
inline constexpr std::size_t kDeviceSettings = 4;
inline constexpr std::size_t kDeviceSettingsBytes = 44;
inline constexpr std::size_t kBytes = 48;
static_assert(kDeviceSettings + kDeviceSettingsBytes == kBytes);
}  // namespace options

// One inspection record of the log: 700 bytes, packed without gaps.
namespace log {
inline constexpr std::size_t kEntries = 20;
inline constexpr std::size_t kYear = 0;  // minus 1980
inline constexpr std::size_t kMonth = 2;
inline constexpr std::size_t kDay = 4;
inline constexpr std::size_t kHour = 6;
inline constexpr std::size_t kMinute = 8;
inline constexpr std::size_t kSecond = 10;
inline constexpr std::size_t kCurrent = 12;        // float per entry
inline constexpr std::size_t kVoltage = 92;        // float per entry
inline constexpr std::size_t kCurrentLimit = 172;  // lower, upper per entry
inline constexpr std::size_t kVoltageLimit = 332;  // lower, upper per entry
inline constexpr std::size_t kStepMethod = 492;    // int32 per entry
inline constexpr std::size_t kStepResult = 572;    // int32 per entry
inline constexpr std::size_t kStepCount = 652;
inline constexpr std::size_t kResult = 656;
inline constexpr std::size_t kNo = 660;
inline constexpr std::size_t kModelIndex = 664;
inline constexpr std::size_t kModelName = 668;
inline constexpr std::size_t kModelNameBytes = 16;
inline constexpr std::size_t kCount = 684;
inline constexpr std::size_t kSum = 688;
inline constexpr std::size_t kDevice = 692;
inline constexpr std::size_t kReserved = 696;
inline constexpr std::size_t kBytes = 700;
static_assert(kCurrent + 4 * kEntries == kVoltage && kVoltage + 4 * kEntries == kCurrentLimit);
static_assert(kCurrentLimit + 8 * kEntries == kVoltageLimit && kVoltageLimit + 8 * kEntries == kStepMethod);
static_assert(kStepMethod + 4 * kEntries == kStepResult && kStepResult + 4 * kEntries == kStepCount);
static_assert(kModelName + kModelNameBytes == kCount && kReserved + 4 == kBytes);
}  // namespace log

}  // namespace vordane::sim::layout
