/*
 * Starts the simulator and lets the editor's link reach it by its path, through the same
 * NamedPortFinder that serves a port named on the command line.
 */
#include "app/demo_device.h"
#include "sim/pty_simulator.h"

namespace vordane {
namespace {

class PtyDemoDevice : public DemoDevice {
 public:
  explicit PtyDemoDevice(std::unique_ptr<sim::PtySimulator> simulator) : simulator_(std::move(simulator)) {}
  std::unique_ptr<DeviceFinder> MakeFinder() override { return std::make_unique<NamedPortFinder>(simulator_->path()); }

 private:
  // The finder gets only the path, so this object must be kept while the link is in use.
  std::unique_ptr<sim::PtySimulator> simulator_;
};

}  // namespace

std::unique_ptr<DemoDevice> StartDemoDevice(QString* error) {
  std::string reason;
  auto simulator = sim::PtySimulator::Start(MakeDemoSimDevice(), &reason);
  if (!simulator) {
    if (error) *error = QString::fromStdString(reason);
    return nullptr;
  }
  return std::make_unique<PtyDemoDevice>(std::move(simulator));
}

}  // namespace vordane
