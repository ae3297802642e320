/*
 * Loads a simulated device with a generated log, then moves it into the simulator; a failed start
 * yields null, with the reason if asked for.
 */
#include "app/demo_device.h"

#include "sim/default_models.h"
#include "sim/log_generator.h"

namespace vordane {

std::unique_ptr<sim::PtySimulator> StartDemoDevice(QString* error) {
  sim::SimDevice device;
  device.SetLog(sim::GenerateLog(sim::DefaultModels(), kDemoLogRecords, 2022));
  std::string reason;
  auto simulator = sim::PtySimulator::Start(std::move(device), &reason);
  if (!simulator && error) *error = QString::fromStdString(reason);
  return simulator;
}

}  // namespace vordane
