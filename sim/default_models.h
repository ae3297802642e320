#pragma once
// What the simulated device holds when it starts: a believable line of LED products, so that a user
// trying the program sees a real-looking device.

#include <string>

#include "device/device_options.h"
#include "specset/spec_set.h"

namespace vordane::sim {

std::string DefaultDeviceName();  // Shift_JIS
SpecSet DefaultModels();          // 20 models with Japanese names, 4 to 7 steps each
DeviceOptions DefaultOptions();   // target removal off; the device's own 44 bytes non-zero

}  // namespace vordane::sim
