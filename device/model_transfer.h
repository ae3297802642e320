#pragma once
// Moving all models between the spec set and the device, slot by slot (device/slot_walk.h), each
// record checked against the device's selection after it moved. Both leave the device's selection as
// they found it. The first failed exchange stops either one; a download is all or nothing, and an
// upload names the models it rewrote.

#include <vector>

#include "device/model_record.h"
#include "device/slot_walk.h"
#include "specset/spec_set.h"

namespace vordane {

enum class TransferResult {
  Done,
  Cancelled,  // stopped by the progress callback; a download changes nothing, an upload has said which
              // models it wrote
  Failed,     // an exchange failed or a read-back differed; the user has been told what failed
};

// Reads models 0..modelCount-1 from the device into `set` (comments and modelCount stay). All or
// nothing: a download that fails anywhere, the final restoring of the device's selection included, or
// that is cancelled, leaves every model as it was, and says so.
// With `images`, it also gets each model's image as the device sent it, slot by slot.
TransferResult ReadAllModels(DeviceLink& link, SpecSet& set, const SlotProgress& progress = {},
                             std::vector<ModelRecord>* images = nullptr);

// The device's models in the slots `like` uses, read as the download reads them into a copy of `like`
// whose comments stay (the device keeps none), for a comparison; nothing else changes. Nothing is
// reported: a failure's messages are in `failure`, in one line.
struct DeviceModels {
  TransferResult result = TransferResult::Failed;
  SpecSet models;
  std::vector<ModelRecord> images;  // as the device sent them, slot by slot
  std::string failure;
};
DeviceModels ReadDeviceModels(DeviceLink& link, const SpecSet& like, const SlotProgress& progress = {});

struct UploadOutcome {
  TransferResult result = TransferResult::Failed;
  std::vector<int> differing;  // with verify: the slots that read back other than written (result Failed)
  std::string rewritten;       // then: which other models were rewritten, for the caller's message
};

// Writes models 0..modelCount-1 and, with `verify`, reads each back and compares. Done only when every
// model and the restored selection were written and, with `verify`, read back equal; the success itself
// is the caller's to announce. A failure or a cancel is reported with the models it rewrote; models
// that read back differently are listed in the outcome and left to the caller to report. Progress
// counts both passes.
UploadOutcome WriteAllModels(DeviceLink& link, const SpecSet& set, bool verify, const SlotProgress& progress = {});

// Reads the option block twice and keeps it only when both arrive whole and equal: junk inside a reply
// whose tail comes late shifts it without a trace, but then also shifts the second reply. Used before
// the block is sent back, and where it is shown with nothing read after it.
bool ReadOptionsConfirmed(DeviceLink& link);

// What became of an option write.
struct OptionWrite {
  bool acknowledged = false;  // the device acknowledged the block
  bool readBack = false;      // after the acknowledgement, the block was read back whole twice, the same
  bool stored = false;        // and it was the block written
};

// Changes the one option the program knows, sends the whole option block back and reads it back as
// ReadOptionsConfirmed does: a device may acknowledge a block it did not store. Once read back,
// `link.options` holds what the device holds; otherwise the block that was sent.
OptionWrite WriteTargetRemovalNg(DeviceLink& link, bool removedTargetIsNg);

}  // namespace vordane
