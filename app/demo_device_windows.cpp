#include "app/demo_device.h"
#include "device/memory_transport.h"

namespace vordane {
namespace {

// The name the link shows for the demo's device.
constexpr const char* kDemoPort = "demo";

// Attaches the in-memory transport that the simulated device answers, once per link.
class InProcessFinder : public DeviceFinder {
 public:
  explicit InProcessFinder(sim::SimDevice& device) : device_(device) {}
  bool Connect(DeviceLink& link) override {
    if (link.hasPort() && link.portPath() == kDemoPort) return false;
    link.Attach(std::make_unique<MemoryTransport>([this](std::span<const std::uint8_t> request) {
                  std::vector<std::uint8_t> reply;
                  device_.Feed(request, reply);
                  return reply;
                }),
                kDemoPort);
    return true;
  }
  std::vector<std::string> PresentPorts() const override { return {kDemoPort}; }

 private:
  sim::SimDevice& device_;
};

class InProcessDemoDevice : public DemoDevice {
 public:
  std::unique_ptr<DeviceFinder> MakeFinder() override { return std::make_unique<InProcessFinder>(device_); }

 private:
  sim::SimDevice device_ = MakeDemoSimDevice();
};

}  // namespace

std::unique_ptr<DemoDevice> StartDemoDevice(QString*) { return std::make_unique<InProcessDemoDevice>(); }

}  // namespace vordane
