#pragma once
// One inspection record of the device log: 700 bytes, little-endian, fields packed without gaps.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "device/protocol.h"

namespace vordane {

inline constexpr int kLogStepEntries = 20;
// The number a person knows the step of entry `entry` by. Entry i holds what step slot i of the model
// measured, and the editor lists slot i as "step i+1": entry 4 is step 5 wherever a step is named.
inline constexpr int StepNumberOfEntry(int entry) { return entry + 1; }
// The entry of the step that a person calls `number`.
inline constexpr int EntryOfStepNumber(int number) { return number - 1; }
inline constexpr int kLogModelNameBytes = 16;
// The step method whose entries carry an operator's OK/NG choice instead of measured values.
inline constexpr std::int32_t kCheckOkNgMethod = 2;

struct LogRecord {
  std::int16_t year = 0;  // minus 1980
  std::int16_t month = 0;
  std::int16_t day = 0;
  std::int16_t hour = 0;
  std::int16_t minute = 0;
  std::int16_t second = 0;
  std::array<float, kLogStepEntries> current{};                      // mA
  std::array<float, kLogStepEntries> voltage{};                      // V
  std::array<std::array<float, 2>, kLogStepEntries> currentLimit{};  // lower, upper
  std::array<std::array<float, 2>, kLogStepEntries> voltageLimit{};  // lower, upper
  std::array<std::int32_t, kLogStepEntries> stepMethod{};
  std::array<std::int32_t, kLogStepEntries> stepResult{};  // CHECK OK/NG: 0 OK selected, else NG
  std::int32_t stepCount = 0;  // as the device sent it, which may be outside 0..20: see StepEntries()
  std::int32_t result = 0;     // 0 OK, 1 NG, 2 "--"
  std::int32_t no = 0;
  std::int32_t modelIndex = 0;
  std::array<char, kLogModelNameBytes> modelName{};  // Shift_JIS
  std::int32_t count = 0;
  std::int32_t sum = 0;
  std::int32_t device = 0;
  std::int32_t reserved = 0;

  // The step count as it is read: a record has only 20 entries, so a count above 20 is read as 20 and
  // one below 0 as 0. Every walk over the entries goes by this, never by stepCount itself.
  int StepEntries() const;
  // The name up to its first NUL, or all 16 bytes when there is none.
  std::string_view ModelNameText() const;

  friend bool operator==(const LogRecord&, const LogRecord&) = default;
};

using LogRecordBytes = std::array<std::uint8_t, kLogRecordBytes>;
// The most records a device's log holds.
inline constexpr int kMaxLogRecords = 50000;

// Every field as the device sent it, the reserved one too: EncodeLogRecord(DecodeLogRecord(bytes)) gives
// back the same 700 bytes, which is what the archive keeps and builds its key from.
LogRecord DecodeLogRecord(std::span<const std::uint8_t, kLogRecordBytes> bytes);
LogRecordBytes EncodeLogRecord(const LogRecord& record);

}  // namespace vordane
