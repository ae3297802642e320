#include "device/serial_port_transport.h"

#include <unistd.h>

#include <QDeadlineTimer>
#include <cerrno>

namespace vordane {
namespace {

// Writes go to a port that reads continuously; this long without progress means it has gone.
constexpr int kWriteTimeoutMs = 2000;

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

bool SerialPortTransport::WriteAll(std::span<const std::uint8_t> bytes) {
  const auto size = static_cast<qint64>(bytes.size());
  if (port_.write(reinterpret_cast<const char*>(bytes.data()), size) != size) return false;
  while (port_.bytesToWrite() > 0) {
    if (!port_.waitForBytesWritten(kWriteTimeoutMs)) return false;
  }
  return true;
}

std::size_t SerialPortTransport::ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  const QDeadlineTimer deadline(timeout);
  std::size_t count = 0;
  while (true) {
    const qint64 got = port_.read(reinterpret_cast<char*>(buffer.data() + count),
                                  static_cast<qint64>(buffer.size() - count));
    if (got < 0) break;
    count += static_cast<std::size_t>(got);
    if (count == buffer.size() || deadline.hasExpired()) break;
    if (!port_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) break;
  }
  return count;
}

void SerialPortTransport::DiscardInput() {
  port_.clear(QSerialPort::Input);
}

}  // namespace vordane
