#include "app/demo_device.h"

#include "sim/default_models.h"
#include "sim/log_generator.h"

namespace vordane {

sim::SimDevice MakeDemoSimDevice() {
  sim::SimDevice device;
  device.SetLog(sim::GenerateLog(sim::DefaultModels(), kDemoLogRecords, 2022));
  return device;
}

}  // namespace vordane
