#include "device/serial_port_transport.h"

#include "device/port_listing.h"

namespace vordane {
OpenedPort SerialPortTransport::Open(const std::string& path) {
  std::unique_ptr<SerialPortTransport> transport(new SerialPortTransport);
  QSerialPort& port = transport->port_;
  port.setPortName(QString::fromStdString(path));
  // Set before opening, the line settings are applied once as the port opens. A USB CDC device ignores
  // them; they only make the port raw and 8-bit clean. The modem lines are left to the system.
  port.setBaudRate(QSerialPort::Baud115200);
  port.setDataBits(QSerialPort::Data8);
  port.setParity(QSerialPort::NoParity);
  port.setStopBits(QSerialPort::OneStop);
  port.setFlowControl(QSerialPort::NoFlowControl);
  port.setReadBufferSize(kReadBufferBytes);
  if (!port.open(QIODevice::ReadWrite)) {
    switch (port.error()) {
      case QSerialPort::DeviceNotFoundError:
        return {nullptr, OpenFailure::Absent, {}};
      case QSerialPort::PermissionError:
        return {nullptr, RefusalOf(path), {}};
      default:
        return {nullptr, OpenFailure::Other, port.errorString().toStdString()};
    }
  }
  SerialPortTransport* self = transport.get();
  QObject::connect(&port, &QSerialPort::readyRead, &port, [self] { self->DropUnaskedInput(); });
  // Queued: the port may be closed in answer, which is not done inside QSerialPort's own notification.
  QObject::connect(
      &port, &QSerialPort::errorOccurred, &port,
      [self](QSerialPort::SerialPortError error) { self->OnPortError(error); }, Qt::QueuedConnection);
  return {std::move(transport), OpenFailure::None, {}};
}

void SerialPortTransport::DropUnaskedInput() {
  if (exchanging_) return;
  const qint64 dropped = port_.skip(port_.bytesAvailable());
  if (dropped > 0) droppedUnasked_ += static_cast<std::size_t>(dropped);
}

PortStatus SerialPortTransport::HangUp() {
  if (hungUp_) return PortStatus::HungUp;
  hungUp_ = true;
  port_.close();
  if (onHangUp_) onHangUp_();
  return PortStatus::HungUp;
}

}  // namespace vordane
