#include "device/serial_port_transport.h"

#include <poll.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <array>
#include <cerrno>

namespace vordane {
namespace {

// Writes go to a port that reads continuously; this long without progress means it has gone.
constexpr int kWriteTimeoutMs = 2000;
// Stale input dropped before a request at most; a port that sends more is not a device that answers.
constexpr std::size_t kMostDiscardedBytes = 64 * 1024;

// QSerialPort reports a port without access rights and a port held by another program alike.
OpenFailure ClassifyPermissionError(const std::string& path) {
  return ::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES ? OpenFailure::PermissionDenied
                                                                        : OpenFailure::Busy;
}

}  // namespace

OpenedPort SerialPortTransport::Open(const std::string& path) {
  std::unique_ptr<SerialPortTransport> transport(new SerialPortTransport);
  QSerialPort& port = transport->port_;
  port.setPortName(QString::fromStdString(path));
  if (!port.open(QIODevice::ReadWrite)) {
    switch (port.error()) {
      case QSerialPort::DeviceNotFoundError:
        return {nullptr, OpenFailure::Absent, {}};
      case QSerialPort::PermissionError:
        return {nullptr, ClassifyPermissionError(path), {}};
      default:
        return {nullptr, OpenFailure::Other, port.errorString().toStdString()};
    }
  }
  // A USB CDC device ignores the line settings; they only make the port raw and 8-bit clean.
  port.setBaudRate(QSerialPort::Baud115200);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::NoParity);
  port.setStopBits(QSerialPort::OneStop);
  port.setFlowControl(QSerialPort::NoFlowControl);
  return {std::move(transport), OpenFailure::None, {}};
}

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
      if (::poll(&ready, 1, kWriteTimeoutMs) != 1) return false;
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
