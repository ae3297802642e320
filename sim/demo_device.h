#pragma once
// The built-in device for trying the program and vordanectl without hardware (--demo): the simulator
// with firmware 2.0, its own Japanese models and a log of a few thousand inspections. On Linux it serves
// a pseudo-terminal, so the programs talk to it through their real serial port code; on Windows, which
// has no pseudo-terminals, it answers inside the process on the in-memory transport.

#include <memory>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/log_record.h"
#include "sim/sim_device.h"

namespace vordane::sim {

inline constexpr int kDemoLogRecords = 3000;

class DemoDevice {
 public:
  virtual ~DemoDevice() = default;
  // Where the link finds the device: a pseudo-terminal's path, or "demo".
  virtual const std::string& portPath() const = 0;
  // Opens and identifies the device as a named port is (ConnectDeviceAt). The device must outlive the
  // link.
  virtual bool Connect(DeviceLink& link) = 0;
};

// The demo device's log: kDemoLogRecords inspections of its models, the same on every start.
std::vector<LogRecord> DemoLog();
// The simulated device the demo serves.
SimDevice MakeDemoSimDevice();

// Null, with `error` set, when the device could not be started.
std::unique_ptr<DemoDevice> StartDemoDevice(std::string* error);

}  // namespace vordane::sim
