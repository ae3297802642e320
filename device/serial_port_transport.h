#pragma once
// The real port: QSerialPort, opened exclusively (TIOCEXCL and a lock file), raw 8-bit with no echo,
// no translation and no flow control. Pseudo-terminals work as well as USB serial ports.

#include <QSerialPort>

#include "device/discovery.h"

namespace vordane {

class SerialPortTransport : public Transport {
 public:
  static OpenedPort Open(const std::string& path);

  bool WriteAll(std::span<const std::uint8_t> bytes) override;
  std::size_t ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
  void DiscardInput() override;

 private:
  SerialPortTransport() = default;
  QSerialPort port_;
};

class SerialPortOpener : public PortOpener {
 public:
  OpenedPort OpenPort(const std::string& path) override { return SerialPortTransport::Open(path); }
};

}  // namespace vordane
