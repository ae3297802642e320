#pragma once
// The real port: QSerialPort, opened exclusively (TIOCEXCL and a lock file), raw 8-bit with no echo,
// no translation and no flow control. Pseudo-terminals work as well as USB serial ports. The exchanges
// go straight to the descriptor on POSIX systems and through QSerialPort elsewhere.

#include <QSerialPort>
#include <chrono>

#include "device/discovery.h"

namespace vordane {

class SerialPortTransport : public Transport {
 public:
  static OpenedPort Open(const std::string& path);

  bool WriteAll(std::span<const std::uint8_t> bytes) override;
  std::size_t ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
  void DiscardInput() override;

 private:
  // Writes go to a port that reads continuously; this long without progress means it has gone.
  static constexpr std::chrono::milliseconds kWriteTimeout{2000};
  // Stale input dropped before a request at most; a port that sends more is not a device that answers.
  static constexpr std::size_t kMostDiscardedBytes = 64 * 1024;

  SerialPortTransport() = default;
  QSerialPort port_;
};

class SerialPortOpener : public PortOpener {
 public:
  OpenedPort OpenPort(const std::string& path) override { return SerialPortTransport::Open(path); }
};

}  // namespace vordane
