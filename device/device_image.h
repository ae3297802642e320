#pragma once
// The device's models and option block as raw images: read back to check a write, saved whole as a
// backup, written back from one. Every operation goes through the device's selected model and leaves
// the selection as it found it. Failures are reported through the link's reporter.

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "device/device_dump.h"
#include "device/device_link.h"

namespace vordane {

// Called after each model image has been moved, with the number done and the number in all.
using ImageProgress = std::function<void(int done, int total)>;

struct VerifyOutcome {
  bool complete = false;     // every image was read back whole
  std::vector<int> differing;  // slots whose image on the device is not the one expected
};

// Reads slots 0..expected.size()-1 back and compares each with expected[slot].
VerifyOutcome VerifyModels(DeviceLink& link, std::span<const ModelRecord> expected, const ImageProgress& progress = {});

// All 20 model images and, when the firmware has one, the option block; nullopt when any failed.
std::optional<DeviceImage> ReadDeviceImage(DeviceLink& link, const ImageProgress& progress = {});

// Writes every model image and the option block (when the image has one), then reads them back.
// The outcome's `differing` lists the slots that did not come back as written, and slot -1 stands for
// the option block; complete is false when a write or a read failed.
VerifyOutcome WriteDeviceImage(DeviceLink& link, const DeviceImage& image, const ImageProgress& progress = {});

}  // namespace vordane
