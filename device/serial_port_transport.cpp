#include "device/serial_port_transport.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>

namespace vordane {
namespace {

// QSerialPort reports a port without access rights and a port held by another program alike. A COM
// port has no access rights of its own: refused, it is in use.
OpenFailure ClassifyPermissionError([[maybe_unused]] const std::string& path) {
#ifdef _WIN32
  return OpenFailure::Busy;
#else
  return ::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES ? OpenFailure::PermissionDenied
                                                                        : OpenFailure::Busy;
#endif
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

}  // namespace vordane
