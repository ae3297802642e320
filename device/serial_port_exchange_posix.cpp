// The exchanges on a POSIX system.
#include <poll.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <array>
#include <cerrno>

#include "device/serial_port_transport.h"

namespace vordane {

// QSerialPort opens, locks and configures the port; the exchanges go straight to its descriptor,
// which spares the extra poll of QSerialPort's own write buffer and read notifications on every
// transaction. Whatever QSerialPort has already read into its buffer is taken first.
bool SerialPortTransport::WriteAll(std::span<const std::uint8_t> bytes) {
  const int fd = port_.handle();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && errno == EAGAIN) {
      pollfd ready{fd, POLLOUT, 0};
      if (::poll(&ready, 1, static_cast<int>(kWriteTimeout.count())) != 1) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::size_t SerialPortTransport::ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  const QDeadlineTimer deadline(timeout);
  const qint64 buffered = port_.read(reinterpret_cast<char*>(buffer.data()), static_cast<qint64>(buffer.size()));
  std::size_t count = buffered > 0 ? static_cast<std::size_t>(buffered) : 0;
  const int fd = port_.handle();
  while (count < buffer.size()) {
    pollfd ready{fd, POLLIN, 0};
    const int waited = ::poll(&ready, 1, static_cast<int>(deadline.remainingTime()));
    if (waited < 0 && errno == EINTR) continue;
    if (waited <= 0 || !(ready.revents & POLLIN)) break;  // time-out, hang-up or error
    const ssize_t got = ::read(fd, buffer.data() + count, buffer.size() - count);
    if (got > 0) {
      count += static_cast<std::size_t>(got);
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;
    }
  }
  return count;
}

// Stale bytes (a reply that came after its time-out, surplus bytes) are read off and dropped. A flush of
// the terminal's input queue would do the same at the cost of a whole exchange on a pseudo-terminal.
void SerialPortTransport::DiscardInput() {
  port_.skip(port_.bytesAvailable());
  const int fd = port_.handle();
  std::array<std::uint8_t, 256> sink;
  // Bounded, so that a port that never stops sending cannot hold the program here; the exchange that
  // follows then fails on its reply.
  for (std::size_t dropped = 0; dropped < kMostDiscardedBytes;) {
    const ssize_t got = ::read(fd, sink.data(), sink.size());
    if (got > 0) {
      dropped += static_cast<std::size_t>(got);
    } else if (got == 0 || errno != EINTR) {
      return;  // empty (EAGAIN), closed or failed: nothing more to drop
    }
  }
}

}  // namespace vordane
