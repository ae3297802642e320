/*
 * Keeps one non-blocking descriptor for the object's lifetime; since read() and write() on it
 * return at once, waiting is left to poll().
 */
#include "tests/sim/raw_port.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace vordane::test {

// O_NOCTTY keeps the opened terminal from becoming the test process's controlling terminal. A
// failed open leaves -1, which open() reports.
RawPort::RawPort(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}

RawPort::~RawPort() {
  if (fd_ >= 0) ::close(fd_);
}

long RawPort::Write(const std::vector<std::uint8_t>& bytes) { return ::write(fd_, bytes.data(), bytes.size()); }

std::vector<std::uint8_t> RawPort::Read(std::size_t count, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  std::vector<std::uint8_t> got(count);
  std::size_t have = 0;
  while (have < count) {
    // Rounded up, so 0.4 ms left still polls for 1 ms; truncation would give 0 and end the loop
    // before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = ::read(fd_, got.data() + have, count - have);
    if (n > 0) {
      have += static_cast<std::size_t>(n);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;
    }
  }
  got.resize(have);
  return got;
}

short RawPort::Poll(std::chrono::milliseconds within) {
  pollfd ready{fd_, POLLIN, 0};
  return ::poll(&ready, 1, static_cast<int>(within.count())) > 0 ? ready.revents : 0;
}

long RawPort::ReadOnce(std::size_t limit, int* error) {
  std::vector<std::uint8_t> sink(limit);
  const ssize_t n = ::read(fd_, sink.data(), limit);
  if (n < 0 && error) *error = errno;
  return n;
}

}  // namespace vordane::test
