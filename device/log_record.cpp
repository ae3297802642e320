/*
 * Converts a log record between its wire bytes and the struct by one walk over the fields that
 * serves both directions. The walker only moves an offset forward, so the sequence of calls in the
 * walk is the wire layout itself. Decoding keeps raw values, and the two accessors bound them when
 * they are read.
 */
#include "device/log_record.h"

#include <algorithm>

#include "text/little_endian.h"
#include "specset/spec_set.h"

namespace vordane {
namespace {

// One codec walks the fields in wire order for both directions, so the two cannot drift apart.
template <bool kEncode>
class FieldWalker {
 public:
  using Bytes = std::conditional_t<kEncode, std::uint8_t*, const std::uint8_t*>;
  // Nothing checks bounds here: `bytes` must have room for all the fields walked.
  explicit FieldWalker(Bytes bytes) : bytes_(bytes) {}

  template <typename T>
  void Field(T& value) {
    if constexpr (kEncode) {
      PutLE(bytes_ + offset_, value);
    } else {
      value = GetLE<T>(bytes_ + offset_);
    }
    offset_ += sizeof(T);
  }
  // Elements go back through Field, so nested arrays unfold by recursion: currentLimit is lower
  // and upper of entry 0, then of entry 1, 160 bytes in all.
  template <typename T, std::size_t N>
  void Field(std::array<T, N>& values) {
    for (T& value : values) Field(value);
  }

 private:
  Bytes bytes_;
  std::size_t offset_ = 0;
};

// The six times take 12 bytes and the entry arrays 640, so stepCount lies at 652 and the last
// field ends at 700. Moving or resizing a field shifts all that follow it.
template <typename Walker, typename Record>
void WalkLogRecord(Walker& walk, Record& record) {
  walk.Field(record.year);
  walk.Field(record.month);
  walk.Field(record.day);
  walk.Field(record.hour);
  walk.Field(record.minute);
  walk.Field(record.second);
  walk.Field(record.current);
  walk.Field(record.voltage);
  walk.Field(record.currentLimit);
  walk.Field(record.voltageLimit);
  walk.Field(record.stepMethod);
  walk.Field(record.stepResult);
  walk.Field(record.stepCount);
  walk.Field(record.result);
  walk.Field(record.no);
  walk.Field(record.modelIndex);
  walk.Field(record.modelName);
  walk.Field(record.count);
  walk.Field(record.sum);
  walk.Field(record.device);
  walk.Field(record.reserved);
}

}  // namespace

int LogRecord::StepEntries() const { return ClampCount(stepCount, kLogStepEntries); }

// The view points into this record, so it must not outlive it.
std::string_view LogRecord::ModelNameText() const {
  const auto* end = std::find(modelName.begin(), modelName.end(), '\0');
  return {modelName.data(), static_cast<std::size_t>(end - modelName.begin())};
}

LogRecord DecodeLogRecord(std::span<const std::uint8_t, kLogRecordBytes> bytes) {
  LogRecord record;
  FieldWalker<false> walk(bytes.data());
  WalkLogRecord(walk, record);
  return record;
}

LogRecordBytes EncodeLogRecord(const LogRecord& record) {
  LogRecordBytes bytes{};
  // A const record's arrays would not match the array overload of Field, so the walk gets a
  // mutable copy.
  LogRecord copy = record;
  FieldWalker<true> walk(bytes.data());
  WalkLogRecord(walk, copy);
  return bytes;
}

}  // namespace vordane
