#pragma once
// The simulated device on a line in memory that keeps its own time, so that the device code runs in
// the test's process as over a pseudo-terminal without waiting for real. Reading, writing and dropping
// input behave as the serial port's do on a pseudo-terminal served by the simulator:
//   - a read that the device does not answer within its time-out returns at once, what arrived so far
//     in the buffer, and the line's clock moves on by the time-out;
//   - the device's pauses (a late reply, a slow acknowledgement, a reply in pieces) are spent on that
//     clock: a reply that comes after its read gave up arrives later and is stale input at the next
//     exchange; a device still pausing takes the next request only once it is done, as the simulator's
//     one serving thread does;
//   - an unplug hangs the line up when the device meets the request it drops: from then on reads give
//     nothing, writes fail, input waiting is lost, the port's hang-up handler is called once (when a
//     port operation notices it) and the path can no longer be opened.
// The device comes up as the line is made, and what it says then (noise) waits on the line.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "device/discovery.h"
#include "sim/sim_device.h"

namespace vordane::test {

class SimulatedLine : public PortCatalog, public PortOpener {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SimulatedLine(sim::SimDevice device);

  sim::SimDevice& device() { return device_; }
  // The line's time, for the link's clock (DeviceLink::setClock).
  Clock::time_point Now() const { return now_; }
  bool hungUp() const { return hungUp_; }

  // No system lists the line: it is opened by its path, whatever it is, and has no serial number.
  std::vector<CandidatePort> Ports() const override { return {}; }
  std::optional<std::vector<SerialDevice>> Devices() const override { return std::vector<SerialDevice>{}; }
  // A port on the line; after a hang-up the path is gone. One port at a time.
  OpenedPort OpenPort(const std::string& path) override;

 private:
  friend class SimulatedPort;

  struct Arrival {
    Clock::time_point at;
    std::vector<std::uint8_t> bytes;
  };

  bool Write(std::span<const std::uint8_t> bytes);
  std::size_t Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout);
  std::size_t Discard();
  // Moves the clock on to `to` (never back), taking in what has arrived by then and noticing a hang-up.
  void Advance(Clock::time_point to);

  sim::SimDevice device_;
  Clock::time_point now_;
  Clock::time_point deviceBusyUntil_;  // when the device has sent all it has to send
  std::deque<Arrival> arriving_;       // in order of arrival
  std::deque<std::uint8_t> input_;     // arrived, not yet read
  std::optional<Clock::time_point> hangUpAt_;
  bool hungUp_ = false;
  std::function<void()> onHangUp_;
};

}  // namespace vordane::test
