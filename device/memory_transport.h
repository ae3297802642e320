#pragma once
// A transport in memory for tests: it records every write as one request and answers each request
// through a responder (scripted replies or a simulated device). Reads never wait: what has not been
// answered is a short read, exactly as a silent device ends in a time-out.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "device/transport.h"

namespace vordane {

class MemoryTransport : public Transport {
 public:
  // Gets the bytes of one write and returns the bytes the device sends back.
  using Responder = std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t> request)>;

  MemoryTransport() = default;
  explicit MemoryTransport(Responder responder) : responder_(std::move(responder)) {}

  PortStatus WriteAll(std::span<const std::uint8_t> bytes) override;
  Received ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
  std::size_t DiscardInput() override;
  void SetHangUpHandler(std::function<void()> handler) override { onHangUp_ = std::move(handler); }

  // Every write, in order, each as it was handed to WriteAll.
  const std::vector<std::vector<std::uint8_t>>& writes() const { return writes_; }
  // Every call, in order, one letter each: 'w' WriteAll, 'r' ReadExactly, 'd' DiscardInput.
  const std::string& calls() const { return calls_; }
  // The time-out of every read, in order.
  const std::vector<std::chrono::milliseconds>& readTimeouts() const { return readTimeouts_; }
  // Bytes waiting to be read, as if the device had sent them unasked.
  void InjectInput(std::span<const std::uint8_t> bytes) { input_.insert(input_.end(), bytes.begin(), bytes.end()); }
  std::size_t pendingInput() const { return input_.size(); }
  // From now on the port refuses writes, which are not recorded.
  void FailWrites(bool fail) { failWrites_ = fail; }
  // The device answers this long after a request: a read with a shorter time-out gets nothing.
  void SetReplyDelay(std::chrono::milliseconds delay) { replyDelay_ = delay; }
  // The port hangs up now, as an unplugged device's does: every later exchange fails.
  void HangUpNow();

 private:
  Responder responder_;
  std::vector<std::vector<std::uint8_t>> writes_;
  std::vector<std::chrono::milliseconds> readTimeouts_;
  std::string calls_;
  std::deque<std::uint8_t> input_;
  bool failWrites_ = false;
  bool hungUp_ = false;
  std::chrono::milliseconds replyDelay_{0};
  std::function<void()> onHangUp_;
};

}  // namespace vordane
