#include "app/demo_device.h"
#include "device/discovery.h"
#include "device/memory_transport.h"

namespace vordane {
namespace {

// The name the link shows for the demo's device.
constexpr const char* kDemoPort = "demo";

// The demo's one port, which no system lists: it has no serial number.
class DemoCatalog : public PortCatalog {
 public:
  std::vector<CandidatePort> Ports() const override { return {}; }
  std::optional<std::vector<SerialDevice>> Devices() const override { return std::vector<SerialDevice>{}; }
};

// Opens the in-memory transport that the simulated device answers.
class DemoOpener : public PortOpener {
 public:
  explicit DemoOpener(sim::SimDevice& device) : device_(device) {}
  OpenedPort OpenPort(const std::string&) override {
    return {std::make_unique<MemoryTransport>([this](std::span<const std::uint8_t> request) {
              std::vector<std::uint8_t> reply;
              device_.Feed(request, reply);
              return reply;
            }),
            OpenFailure::None,
            {}};
  }

 private:
  sim::SimDevice& device_;
};

// Connects and identifies the demo's device as a named port is, once per link.
class DemoFinder : public DeviceFinder {
 public:
  explicit DemoFinder(sim::SimDevice& device) : opener_(device) {}
  bool Connect(DeviceLink& link) override {
    if (link.hasPort() && link.portPath() == kDemoPort) return false;
    return ConnectDeviceAt(link, catalog_, opener_, kDemoPort);
  }
  std::vector<std::string> PresentPorts() const override { return {kDemoPort}; }

 private:
  DemoCatalog catalog_;
  DemoOpener opener_;
};

class InProcessDemoDevice : public DemoDevice {
 public:
  std::unique_ptr<DeviceFinder> MakeFinder() override { return std::make_unique<DemoFinder>(device_); }

 private:
  sim::SimDevice device_ = MakeDemoSimDevice();
};

}  // namespace

std::unique_ptr<DemoDevice> StartDemoDevice(QString*) { return std::make_unique<InProcessDemoDevice>(); }

}  // namespace vordane
