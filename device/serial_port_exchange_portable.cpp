// The exchanges through QSerialPort's own buffered I/O, for systems without POSIX descriptors.
#include <QDeadlineTimer>

#include "device/serial_port_transport.h"

namespace vordane {

bool SerialPortTransport::WriteAll(std::span<const std::uint8_t> bytes) {
  const auto size = static_cast<qint64>(bytes.size());
  if (port_.write(reinterpret_cast<const char*>(bytes.data()), size) != size) return false;
  while (port_.bytesToWrite() > 0) {
    if (!port_.waitForBytesWritten(static_cast<int>(kWriteTimeout.count()))) return false;
  }
  return true;
}

std::size_t SerialPortTransport::ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  const QDeadlineTimer deadline(timeout);
  std::size_t count = 0;
  while (count < buffer.size()) {
    const qint64 got = port_.read(reinterpret_cast<char*>(buffer.data() + count),
                                  static_cast<qint64>(buffer.size() - count));
    if (got < 0) break;
    count += static_cast<std::size_t>(got);
    if (count == buffer.size() || deadline.hasExpired()) break;
    if (!port_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
  }
  return count;
}

// Stale bytes (a reply that came after its time-out, surplus bytes) are dropped from the driver's queue
// and from QSerialPort's buffer.
void SerialPortTransport::DiscardInput() {
  port_.clear(QSerialPort::Input);
  port_.skip(port_.bytesAvailable());
}

}  // namespace vordane
