#include "tests/support/simulated_line.h"

#include <algorithm>

namespace vordane::test {

// The port the program holds: every operation goes to the line.
class SimulatedPort : public Transport {
 public:
  explicit SimulatedPort(SimulatedLine& line) : line_(line) {}
  ~SimulatedPort() override { line_.onHangUp_ = nullptr; }
  SimulatedPort(const SimulatedPort&) = delete;
  SimulatedPort& operator=(const SimulatedPort&) = delete;

  PortStatus WriteAll(std::span<const std::uint8_t> bytes) override {
    if (line_.Write(bytes)) return PortStatus::Ok;
    return line_.hungUp_ ? PortStatus::HungUp : PortStatus::WriteRefused;
  }
  Received ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
    const std::size_t count = line_.Read(buffer, timeout);
    if (line_.hungUp_) return {PortStatus::HungUp, count};
    return {ReadStatus(count, buffer.size()), count};
  }
  std::size_t DiscardInput() override { return line_.Discard(); }
  void SetHangUpHandler(std::function<void()> handler) override { line_.onHangUp_ = std::move(handler); }

 private:
  SimulatedLine& line_;
};

// A day past the clock's epoch: a link that has had no reply yet finds its last one long ago, as on the
// steady clock.
SimulatedLine::SimulatedLine(sim::SimDevice device)
    : device_(std::move(device)), now_(Clock::time_point(std::chrono::hours(24))), deviceBusyUntil_(now_) {
  const std::vector<std::uint8_t> greeting = device_.PowerUp();
  input_.assign(greeting.begin(), greeting.end());
}

OpenedPort SimulatedLine::OpenPort(const std::string&) {
  Advance(now_);
  if (hungUp_) return {nullptr, OpenFailure::Absent, {}};
  return {std::make_unique<SimulatedPort>(*this), OpenFailure::None, {}};
}

void SimulatedLine::Advance(Clock::time_point to) {
  now_ = std::max(now_, to);
  while (!arriving_.empty() && arriving_.front().at <= now_) {
    input_.insert(input_.end(), arriving_.front().bytes.begin(), arriving_.front().bytes.end());
    arriving_.pop_front();
  }
  if (hungUp_ || !hangUpAt_ || *hangUpAt_ > now_) return;
  // A hung-up terminal reports the hang-up before any input still waiting on it.
  hungUp_ = true;
  input_.clear();
  arriving_.clear();
  if (onHangUp_) onHangUp_();
}

bool SimulatedLine::Write(std::span<const std::uint8_t> bytes) {
  Advance(now_);
  if (hungUp_) return false;
  // The device reads the request once it has sent what it was sending; its pauses count from there.
  Clock::time_point at = std::max(now_, deviceBusyUntil_);
  sim::SimOutput output = device_.Respond(bytes);
  for (sim::SimPiece& piece : output.pieces) {
    at += piece.pause;
    arriving_.push_back({at, std::move(piece.bytes)});
  }
  deviceBusyUntil_ = at;
  if (output.hangUp) hangUpAt_ = at;
  return true;
}

std::size_t SimulatedLine::Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  Advance(now_);
  if (hungUp_) return 0;
  const Clock::time_point deadline = now_ + timeout;
  std::size_t count = 0;
  while (true) {
    const std::size_t taken = std::min(buffer.size() - count, input_.size());
    std::copy_n(input_.begin(), taken, buffer.begin() + static_cast<std::ptrdiff_t>(count));
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(taken));
    count += taken;
    if (count == buffer.size()) return count;
    std::optional<Clock::time_point> next = hangUpAt_;
    if (!arriving_.empty() && (!next || arriving_.front().at < *next)) next = arriving_.front().at;
    if (!next || *next > deadline) {
      Advance(deadline);
      return count;
    }
    Advance(*next);
    if (hungUp_) return count;
  }
}

std::size_t SimulatedLine::Discard() {
  Advance(now_);
  const std::size_t dropped = input_.size();
  input_.clear();
  return dropped;
}

}  // namespace vordane::test
