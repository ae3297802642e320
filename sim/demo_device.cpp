/*
 * Gives a simulated device a log generated from DefaultModels with fixed arguments, so each call
 * builds the same one.
 */
#include "sim/demo_device.h"

#include "sim/default_models.h"
#include "sim/log_generator.h"

namespace vordane::sim {

std::vector<LogRecord> DemoLog() { return GenerateLog(DefaultModels(), kDemoLogRecords, 2022); }

SimDevice MakeDemoSimDevice() {
  SimDevice device;
  device.SetLog(DemoLog());
  return device;
}

}  // namespace vordane::sim
