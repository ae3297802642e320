// The exchanges through QSerialPort's own buffered I/O, for systems without POSIX descriptors.
#include <QDeadlineTimer>

#include "device/serial_port_transport.h"

namespace vordane {
namespace {

// A removed USB serial device makes every later operation on its handle fail as a resource error.
bool IsHangUp(QSerialPort::SerialPortError error) { return error == QSerialPort::ResourceError; }

}  // namespace

PortStatus SerialPortTransport::WriteAll(std::span<const std::uint8_t> bytes) {
  if (hungUp_) return PortStatus::HungUp;
  const auto size = static_cast<qint64>(bytes.size());
  bool written = port_.write(reinterpret_cast<const char*>(bytes.data()), size) == size;
  while (written && port_.bytesToWrite() > 0) {
    written = port_.waitForBytesWritten(static_cast<int>(kWriteTimeout.count()));
  }
  if (written) return PortStatus::Ok;
  return IsHangUp(port_.error()) ? HangUp() : PortStatus::WriteRefused;
}

Received SerialPortTransport::ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  if (hungUp_) return {PortStatus::HungUp, 0};
  const QDeadlineTimer deadline(timeout);
  exchanging_ = true;  // the reply arrives through readyRead here and must stay in the buffer
  std::size_t count = 0;
  while (count < buffer.size()) {
    const qint64 got =
        port_.read(reinterpret_cast<char*>(buffer.data() + count), static_cast<qint64>(buffer.size() - count));
    if (got < 0) break;
    count += static_cast<std::size_t>(got);
    if (count == buffer.size() || deadline.hasExpired()) break;
    if (!port_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
  }
  exchanging_ = false;
  if (count < buffer.size() && IsHangUp(port_.error())) return {HangUp(), count};
  return {ReadStatus(count, buffer.size()), count};
}

// Stale bytes (a reply that came after its time-out, surplus bytes) are dropped from the driver's queue
// and from QSerialPort's buffer.
std::size_t SerialPortTransport::DiscardInput() {
  std::size_t dropped = droppedUnasked_;
  droppedUnasked_ = 0;
  if (hungUp_) return dropped;
  port_.clear(QSerialPort::Input);
  const qint64 skipped = port_.skip(port_.bytesAvailable());
  return dropped + static_cast<std::size_t>(skipped > 0 ? skipped : 0);
}

void SerialPortTransport::OnPortError(QSerialPort::SerialPortError error) {
  if (IsHangUp(error)) HangUp();
}

}  // namespace vordane
