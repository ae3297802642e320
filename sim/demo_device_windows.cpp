#include "device/discovery.h"
#include "device/memory_transport.h"
#include "sim/demo_device.h"

namespace vordane::sim {
namespace {

// The name the link shows for the demo's device.
const std::string kDemoPort = "demo";

// The demo's one port, which no system lists: it has no serial number.
class DemoCatalog : public PortCatalog {
 public:
  std::vector<CandidatePort> Ports() const override { return {}; }
  std::optional<std::vector<SerialDevice>> Devices() const override { return std::vector<SerialDevice>{}; }
};

// Opens the in-memory transport that the simulated device answers.
class DemoOpener : public PortOpener {
 public:
  explicit DemoOpener(SimDevice& device) : device_(device) {}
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
  SimDevice& device_;
};

class InProcessDemoDevice : public DemoDevice {
 public:
  const std::string& portPath() const override { return kDemoPort; }
  bool Connect(DeviceLink& link) override { return ConnectDeviceAt(link, catalog_, opener_, kDemoPort); }

 private:
  SimDevice device_ = MakeDemoSimDevice();
  DemoCatalog catalog_;
  DemoOpener opener_{device_};
};

}  // namespace

std::unique_ptr<DemoDevice> StartDemoDevice(std::string*) { return std::make_unique<InProcessDemoDevice>(); }

}  // namespace vordane::sim
