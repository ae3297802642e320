#pragma once
// The real port: QSerialPort, opened exclusively (TIOCEXCL and a lock file), raw 8-bit with no echo,
// no translation and no flow control. Pseudo-terminals work as well as USB serial ports. The exchanges
// go straight to the descriptor on POSIX systems and through QSerialPort elsewhere.
//
// Input that arrives while no exchange runs (the event loop reads it into QSerialPort's buffer) is
// dropped as it comes, and the buffer is capped, so a device that sends without pause costs bounded
// memory. A hang-up (the device unplugged: the kernel hangs the terminal up) closes the port at once,
// which also stops QSerialPort's read notifier from firing on the dead descriptor.

#include <QSerialPort>
#include <chrono>

#include "device/discovery.h"

namespace vordane {

class SerialPortTransport : public Transport {
 public:
  // The most input QSerialPort holds at any time; replies are read off the descriptor directly.
  static constexpr qint64 kReadBufferBytes = 4096;

  static OpenedPort Open(const std::string& path);

  PortStatus WriteAll(std::span<const std::uint8_t> bytes) override;
  Received ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
  std::size_t DiscardInput() override;
  void SetHangUpHandler(std::function<void()> handler) override { onHangUp_ = std::move(handler); }

  // Bytes QSerialPort holds right now (at most kReadBufferBytes).
  qint64 bufferedBytes() const { return port_.bytesAvailable(); }

 private:
  // Writes go to a port that reads continuously; this long without progress means it has gone.
  static constexpr std::chrono::milliseconds kWriteTimeout{2000};
  // Stale input dropped before a request at most; a port that sends more is not a device that answers.
  static constexpr std::size_t kMostDiscardedBytes = 64 * 1024;

  SerialPortTransport() = default;
  // Drops what the event loop read while no exchange ran.
  void DropUnaskedInput();
  // A port error reported from the event loop: a hang-up closes the port.
  void OnPortError(QSerialPort::SerialPortError error);
  // Closes the port for good and tells the handler, once; HungUp, for the exchange that met it.
  PortStatus HangUp();

  QSerialPort port_;
  bool hungUp_ = false;
  bool exchanging_ = false;  // QSerialPort's own waits emit readyRead inside an exchange
  std::size_t droppedUnasked_ = 0;
  std::function<void()> onHangUp_;
};

class SerialPortOpener : public PortOpener {
 public:
  OpenedPort OpenPort(const std::string& path) override { return SerialPortTransport::Open(path); }
};

}  // namespace vordane
