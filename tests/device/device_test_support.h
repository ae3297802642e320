#pragma once
// What the device tests share: a reporter that records, a link to an in-memory simulated device whose
// every written byte is kept, and a link to the simulator over a real pseudo-terminal.

#include <memory>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/memory_transport.h"
#include "device/reporter.h"
#include "sim/pty_simulator.h"
#include "sim/sim_device.h"

namespace vordane::test {

class RecordingReporter : public Reporter {
 public:
  void Warn(const std::string& message) override { messages.push_back(message); }
  bool ConfirmOkCancel(const std::string& message) override {
    questions.push_back(message);
    return answer;
  }
  std::vector<std::string> messages;
  std::vector<std::string> questions;
  bool answer = true;
};

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values);

// Attaches an in-memory transport answered by `device` to `link`; the transport stays owned by the link.
MemoryTransport& AttachSimulated(DeviceLink& link, sim::SimDevice& device);

// The requests as (command byte, whole request) pairs are compared through this: the first byte of each.
std::vector<int> CommandBytes(const MemoryTransport& transport);

// A short time-out keeps the failure tests quick; a silent device fails after it.
inline constexpr std::chrono::milliseconds kTestTimeout{200};

// Every status a write through the link can end in (all but TooLong: no command's payload is too long).
std::vector<PortStatus> WriteStatuses();
// Attaches an in-memory port named "memory" to `link` (none for NoPort) that answers a first query and
// then fails the next write with `status`, and makes that write (SelectModel). Returns what it returned.
bool WriteEndingIn(DeviceLink& link, PortStatus status);

// Opens the simulator's pseudo-terminal through the real serial transport and attaches it to `link`.
void AttachPty(DeviceLink& link, const sim::PtySimulator& simulator);

}  // namespace vordane::test
