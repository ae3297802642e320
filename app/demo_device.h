#pragma once
// --demo's device (sim/demo_device.h) as the editor's link finds it: once, and it identifies itself.

#include <QString>
#include <memory>

#include "editor/device_finder.h"
#include "sim/demo_device.h"

namespace vordane {

class DemoDevice {
 public:
  explicit DemoDevice(std::unique_ptr<sim::DemoDevice> device) : device_(std::move(device)) {}
  // A finder that connects the editor's link to this device, which must outlive the link.
  std::unique_ptr<DeviceFinder> MakeFinder();

 private:
  std::unique_ptr<sim::DemoDevice> device_;
};

// Null, with `error` set, when the device could not be started.
std::unique_ptr<DemoDevice> StartDemoDevice(QString* error);

}  // namespace vordane
