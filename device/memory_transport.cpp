/*
 * Plays the device in memory: a write hands its bytes to the responder, whose answer is queued at
 * once, and a later read takes bytes from the front of that queue. Hang-up, refused writes and the
 * reply delay are checked before any data moves.
 */
#include "device/memory_transport.h"

#include <algorithm>

namespace vordane {

PortStatus MemoryTransport::WriteAll(std::span<const std::uint8_t> bytes) {
  calls_ += 'w';
  if (hungUp_) return PortStatus::HungUp;
  if (failWrites_) return PortStatus::WriteRefused;
  writes_.emplace_back(bytes.begin(), bytes.end());
  if (responder_) {
    const std::vector<std::uint8_t> reply = responder_(bytes);
    input_.insert(input_.end(), reply.begin(), reply.end());
  }
  return PortStatus::Ok;
}

Received MemoryTransport::ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  calls_ += 'r';
  readTimeouts_.push_back(timeout);
  if (hungUp_) return {PortStatus::HungUp, 0};
  // The queued bytes stay, so a later read with a longer time-out still gets them.
  if (timeout < replyDelay_) return {PortStatus::TimedOut, 0};
  // With 3 bytes queued and room for 5, the 3 are handed over and removed.
  const std::size_t count = std::min(buffer.size(), input_.size());
  std::copy_n(input_.begin(), count, buffer.begin());
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(count));
  return {ReadStatus(count, buffer.size()), count};
}

std::size_t MemoryTransport::DiscardInput() {
  calls_ += 'd';
  const std::size_t dropped = input_.size();
  input_.clear();
  return dropped;
}

void MemoryTransport::HangUpNow() {
  // Set before the handler runs, so an exchange tried from inside it already fails.
  hungUp_ = true;
  if (onHangUp_) onHangUp_();
}

}  // namespace vordane
