#pragma once
// The device's models and option block as raw images: read back to check a write, saved whole as a
// backup, written back from one. Every pass goes slot by slot (device/slot_walk.h) and leaves the
// device's selection as it found it. Failures are reported through the link's reporter, with the models
// a write rewrote.

#include <optional>
#include <span>
#include <vector>

#include "device/device_dump.h"
#include "device/slot_walk.h"

namespace vordane {

struct VerifyOutcome {
  bool complete = false;       // every image was read back whole (and, for a write, written first)
  std::vector<int> differing;  // slots whose image on the device is not the one expected
  bool cancelled = false;      // the progress callback stopped it
  std::string rewritten;       // after a write whose read-back differs: what else it rewrote, for the caller
                               // that names the slots that differ
};

// Reads slots 0..expected.size()-1 back and compares each with expected[slot]. A read that fails is
// reported ("機種 #03 を読み返せませんでした。"), followed by `afterFailure`.
VerifyOutcome VerifyModels(DeviceLink& link, std::span<const ModelRecord> expected, const SlotProgress& progress = {},
                           const std::string& afterFailure = {});

// All 20 model images and, when the firmware has one, the option block; nullopt when any failed.
std::optional<DeviceImage> ReadDeviceImage(DeviceLink& link, const SlotProgress& progress = {});

// Writes every model image and the option block (when the image has one), then reads them back.
// The outcome's `differing` lists the slots that did not come back as written, and slot -1 stands for
// the option block, and `rewritten` says what else was rewritten; complete is false when a write or a
// read failed.
VerifyOutcome WriteDeviceImage(DeviceLink& link, const DeviceImage& image, const SlotProgress& progress = {});

}  // namespace vordane
