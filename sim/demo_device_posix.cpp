#include "device/discovery.h"
#include "device/qt_port_catalog.h"
#include "device/serial_port_transport.h"
#include "sim/demo_device.h"
#include "sim/pty_simulator.h"

namespace vordane::sim {
namespace {

// The simulator on a pseudo-terminal, reached through the serial port code as a named port is.
class PtyDemoDevice : public DemoDevice {
 public:
  explicit PtyDemoDevice(std::unique_ptr<PtySimulator> simulator) : simulator_(std::move(simulator)) {}
  const std::string& portPath() const override { return simulator_->path(); }
  bool Connect(DeviceLink& link) override { return ConnectDeviceAt(link, catalog_, opener_, simulator_->path()); }

 private:
  std::unique_ptr<PtySimulator> simulator_;
  QtPortCatalog catalog_;
  SerialPortOpener opener_;
};

}  // namespace

std::unique_ptr<DemoDevice> StartDemoDevice(std::string* error) {
  auto simulator = PtySimulator::Start(MakeDemoSimDevice(), error);
  if (!simulator) return nullptr;
  return std::make_unique<PtyDemoDevice>(std::move(simulator));
}

}  // namespace vordane::sim
