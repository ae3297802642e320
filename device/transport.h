#pragma once
// One open port to the device, as the transactions need it: whole writes, reads of an exact size that
// give up at a deadline, and a way to drop input nobody asked for.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace vordane {

class Transport {
 public:
  virtual ~Transport() = default;

  // Sends every byte; false when the port refused part of them.
  virtual bool WriteAll(std::span<const std::uint8_t> bytes) = 0;

  // Fills `buffer` from the port, waiting at most `timeout` in all. Returns how many bytes arrived;
  // fewer than buffer.size() means a short read (silence, a closed port or an error). The bytes past
  // the returned count are left as they were.
  virtual std::size_t ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) = 0;

  // Drops whatever input is waiting, so a reply that was longer than asked cannot shift the next one.
  // Returns how many bytes were dropped since the last call, including input that arrived unasked
  // while no exchange ran.
  virtual std::size_t DiscardInput() = 0;

  // Whether the port has hung up (the device was unplugged). A hung-up port is closed at once; every
  // exchange on it fails without waiting.
  virtual bool HungUp() const { return false; }

  // Called once when the port hangs up, during an exchange or, where an event loop runs, while idle.
  virtual void SetHangUpHandler(std::function<void()> handler) { static_cast<void>(handler); }
};

}  // namespace vordane
