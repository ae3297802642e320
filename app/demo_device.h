#pragma once
// The built-in device for trying the program without hardware: the simulator with firmware 2.0, its own
// Japanese models and a log of a few thousand inspections. On Linux it serves a pseudo-terminal, so the
// program talks to it through its real serial port code; on Windows, which has no pseudo-terminals, it
// runs inside the program on the in-memory transport.

#include <QString>
#include <memory>

#include "editor/device_finder.h"
#include "sim/sim_device.h"

namespace vordane {

inline constexpr int kDemoLogRecords = 3000;

class DemoDevice {
 public:
  virtual ~DemoDevice() = default;
  // A finder that connects the editor's link to this device, which must outlive the link.
  virtual std::unique_ptr<DeviceFinder> MakeFinder() = 0;
};

// The simulated device the demo serves.
sim::SimDevice MakeDemoSimDevice();

// Null, with `error` set, when the device could not be started.
std::unique_ptr<DemoDevice> StartDemoDevice(QString* error);

}  // namespace vordane
