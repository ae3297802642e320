/*
 * Presents the simulated device to the editor as a DeviceFinder: StartDemoDevice starts and wraps
 * it, and MakeFinder hands out a finder that holds only a reference to it.
 */
#include "app/demo_device.h"

namespace vordane {
namespace {

class DemoFinder : public DeviceFinder {
 public:
  explicit DemoFinder(sim::DemoDevice& device) : device_(device) {}
  bool Connect(DeviceLink& link) override {
    // The port is held once found: a later initialisation does not find it again.
    if (link.hasPort() && link.portPath() == device_.portPath()) return false;
    return device_.Connect(link);
  }
  std::vector<std::string> PresentPorts() const override { return {device_.portPath()}; }

 private:
  sim::DemoDevice& device_;
};

}  // namespace

std::unique_ptr<DeviceFinder> DemoDevice::MakeFinder() { return std::make_unique<DemoFinder>(*device_); }

std::unique_ptr<DemoDevice> StartDemoDevice(QString* error) {
  std::string reason;
  std::unique_ptr<sim::DemoDevice> device = sim::StartDemoDevice(&reason);
  if (!device) {
    // Callers may pass null when they do not want the reason.
    if (error) *error = QString::fromStdString(reason);
    return nullptr;
  }
  return std::make_unique<DemoDevice>(std::move(device));
}

}  // namespace vordane
