#pragma once
// One open port to the device, as the transactions need it: whole writes, reads of an exact size that
// give up at a deadline, and a way to drop input nobody asked for. What became of a write, a read or a
// whole transaction is one PortStatus.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace vordane {

enum class PortStatus : std::uint8_t {
  Ok,
  TimedOut,      // nothing of the reply arrived in time
  ShortReply,    // part of the reply arrived, the rest did not in time
  BytesBehind,   // the reply came whole, with more bytes already behind it: it may have been shifted
  LateBytes,     // bytes came right after the last reply, which may have been shifted: nothing was sent
  HungUp,        // the port has hung up (the device was unplugged)
  WriteRefused,  // the port refused part of a request
  TooLong,       // the payload does not fit the device's request buffer: nothing was sent
  NoPort,        // no port is open
};

// What a read got: `count` bytes, and Ok only when the buffer is full.
struct Received {
  PortStatus status = PortStatus::Ok;
  std::size_t count = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;

  // Sends every byte: Ok, WriteRefused when the port refused part of them, HungUp.
  virtual PortStatus WriteAll(std::span<const std::uint8_t> bytes) = 0;

  // Fills `buffer` from the port, waiting at most `timeout` in all: Ok when it is full, else TimedOut,
  // ShortReply or HungUp. The bytes past the count are left as they were.
  virtual Received ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) = 0;

  // Drops whatever input is waiting, so a reply that was longer than asked cannot shift the next one.
  // Returns how many bytes were dropped since the last call, including input that arrived unasked
  // while no exchange ran.
  virtual std::size_t DiscardInput() = 0;

  // Called once when the port hangs up (the device was unplugged), during an exchange or, where an event
  // loop runs, while idle. A hung-up port is closed at once; every exchange on it then ends in HungUp
  // without waiting.
  virtual void SetHangUpHandler(std::function<void()> handler) { static_cast<void>(handler); }
};

// What a read of `count` bytes into a buffer of `wanted` comes to when the port did not hang up.
inline PortStatus ReadStatus(std::size_t count, std::size_t wanted) {
  if (count == wanted) return PortStatus::Ok;
  return count == 0 ? PortStatus::TimedOut : PortStatus::ShortReply;
}

}  // namespace vordane
