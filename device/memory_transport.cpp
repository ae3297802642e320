#include "device/memory_transport.h"

#include <algorithm>

namespace vordane {

bool MemoryTransport::WriteAll(std::span<const std::uint8_t> bytes) {
  if (failWrites_) return false;
  writes_.emplace_back(bytes.begin(), bytes.end());
  if (responder_) {
    const std::vector<std::uint8_t> reply = responder_(bytes);
    input_.insert(input_.end(), reply.begin(), reply.end());
  }
  return true;
}

std::size_t MemoryTransport::ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds) {
  const std::size_t count = std::min(buffer.size(), input_.size());
  std::copy_n(input_.begin(), count, buffer.begin());
  input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

void MemoryTransport::DiscardInput() { input_.clear(); }

}  // namespace vordane
