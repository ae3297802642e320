// The exchanges on a POSIX system.
#include <poll.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <algorithm>
#include <array>
#include <cerrno>

#include "device/serial_port_transport.h"

namespace vordane {
namespace {

// A terminal that has been hung up (its USB device unplugged, a pseudo-terminal's master closed)
// reports POLLHUP for good; its reads return 0 and its writes fail with EIO.
bool HangUpEvent(short revents) { return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

bool HangUpErrno(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

}  // namespace

// QSerialPort opens, locks and configures the port; the exchanges go straight to its descriptor,
// which spares the extra poll of QSerialPort's own write buffer and read notifications on every
// transaction. Whatever QSerialPort has already read into its buffer is taken first.
PortStatus SerialPortTransport::WriteAll(std::span<const std::uint8_t> bytes) {
  if (hungUp_) return PortStatus::HungUp;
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
      if (::poll(&ready, 1, static_cast<int>(kWriteTimeout.count())) != 1) return PortStatus::WriteRefused;
      if (HangUpEvent(ready.revents)) return HangUp();
    } else {
      if (put < 0 && HangUpErrno(errno)) return HangUp();
      return PortStatus::WriteRefused;
    }
  }
  return PortStatus::Ok;
}

Received SerialPortTransport::ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  if (hungUp_) return {PortStatus::HungUp, 0};
  const QDeadlineTimer deadline(timeout);
  const qint64 buffered = port_.read(reinterpret_cast<char*>(buffer.data()), static_cast<qint64>(buffer.size()));
  std::size_t count = buffered > 0 ? static_cast<std::size_t>(buffered) : 0;
  const int fd = port_.handle();
  while (count < buffer.size()) {
    pollfd ready{fd, POLLIN, 0};
    const int waited = ::poll(&ready, 1, static_cast<int>(deadline.remainingTime()));
    if (waited < 0 && errno == EINTR) continue;
    if (waited <= 0) break;  // time-out or error
    if (HangUpEvent(ready.revents)) return {HangUp(), count};
    const ssize_t got = ::read(fd, buffer.data() + count, buffer.size() - count);
    if (got > 0) {
      count += static_cast<std::size_t>(got);
    } else if (got < 0 && HangUpErrno(errno)) {
      return {HangUp(), count};
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;
    }
  }
  return {ReadStatus(count, buffer.size()), count};
}

// Stale bytes (a reply that came after its time-out, surplus bytes) are read off and dropped. A flush of
// the terminal's input queue would do the same at the cost of a whole exchange on a pseudo-terminal.
// The same look at the descriptor notices a port that hung up while no exchange ran.
std::size_t SerialPortTransport::DiscardInput() {
  std::size_t dropped =
      droppedUnasked_ + static_cast<std::size_t>(std::max<qint64>(0, port_.skip(port_.bytesAvailable())));
  droppedUnasked_ = 0;
  if (hungUp_) return dropped;
  const int fd = port_.handle();
  std::array<std::uint8_t, 256> sink;
  // Bounded, so that a port that never stops sending cannot hold the program here; the exchange that
  // follows then fails on its reply.
  for (std::size_t round = 0; round < kMostDiscardedBytes;) {
    pollfd ready{fd, POLLIN, 0};
    const int waiting = ::poll(&ready, 1, 0);
    if (waiting < 0 && errno == EINTR) continue;
    if (waiting <= 0) break;  // nothing waiting
    if (HangUpEvent(ready.revents)) {
      HangUp();
      break;
    }
    const ssize_t got = ::read(fd, sink.data(), sink.size());
    if (got > 0) {
      dropped += static_cast<std::size_t>(got);
      round += static_cast<std::size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      if (got < 0 && HangUpErrno(errno)) HangUp();
      break;
    }
  }
  return dropped;
}

// QSerialPort's read notifier meets a hung-up descriptor while the event loop runs: its read returns
// nothing and it reports an error, again and again until the port is closed.
void SerialPortTransport::OnPortError(QSerialPort::SerialPortError error) {
  if (hungUp_ || error == QSerialPort::NoError || !port_.isOpen()) return;
  pollfd ready{port_.handle(), POLLIN, 0};
  if (::poll(&ready, 1, 0) == 1 && HangUpEvent(ready.revents)) HangUp();
}

}  // namespace vordane
