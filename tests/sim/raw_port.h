#pragma once
// The program's side of a simulated line at its plainest: the slave of the pseudo-terminal opened with
// POSIX calls, so a test sees exactly which bytes arrive, in which reads, and how the line ends.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vordane::test {

// Far above anything the simulator takes when it works; reached only when a test is failing.
inline constexpr std::chrono::milliseconds kGenerous{10000};

class RawPort {
 public:
  explicit RawPort(const std::string& path);
  ~RawPort();
  RawPort(const RawPort&) = delete;
  RawPort& operator=(const RawPort&) = delete;

  bool open() const { return fd_ >= 0; }
  // One write() of all the bytes; -1 with errno set as write() left it, else the count written.
  long Write(const std::vector<std::uint8_t>& bytes);
  // Reads until `count` bytes have come or `within` has passed; returns what came.
  std::vector<std::uint8_t> Read(std::size_t count, std::chrono::milliseconds within = kGenerous);
  // The events poll() reports within `within` (0 when none).
  short Poll(std::chrono::milliseconds within);
  // One read() of up to `limit` bytes: its result, and errno in `error` when it fails.
  long ReadOnce(std::size_t limit, int* error = nullptr);

 private:
  int fd_;
};

}  // namespace vordane::test
