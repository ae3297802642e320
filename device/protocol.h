#pragma once
// The device's request/response protocol: fixed-size messages, framed by their sizes alone.
// A request is a 4-byte header (command, parameter, u16 length, little-endian), followed for a write by
// `length` payload bytes. The device answers a query with exactly `length` bytes and a write with a
// 2-byte acknowledgement whose content means nothing.

#include <cstddef>
#include <cstdint>

namespace vordane {

inline constexpr std::size_t kRequestHeaderBytes = 4;
inline constexpr std::size_t kMaxPayloadBytes = 2048;
inline constexpr std::size_t kAckBytes = 2;

inline constexpr std::size_t kDeviceTextBytes = 32;
inline constexpr std::size_t kModelRecordBytes = 1072;
inline constexpr std::size_t kDeviceOptionsBytes = 48;
inline constexpr std::size_t kLogRecordBytes = 700;

// Codes of queries lie below 0x80; codes of writes have the top bit set.
enum class Command : std::uint8_t {
  ReadDeviceName = 0x01,
  ReadVersionText = 0x03,
  ReadCurrentModel = 0x04,
  ReadModelRecord = 0x07,
  GetLogCount = 0x08,
  ReadLogRecord = 0x09,
  ReadDeviceOptions = 0x0A,
  SelectModel = 0x82,
  WriteModelRecord = 0x85,
  SetLogReadIndex = 0x86,
  WriteDeviceOptions = 0x87,
};

}  // namespace vordane
