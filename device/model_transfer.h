#pragma once
// Moving all models between the spec set and the device, one at a time through the device's selected
// model (select, then read or write one model record). Both leave the device's selection as they found
// it. The first failed transaction stops either one: a download never leaves a model half overwritten,
// and an upload never claims success after a failure.
// Neither a record nor an acknowledgement names its slot: a device that restarts between the select
// and the record has model 0 selected again: the record read is model 0's, or the write lands on
// model 0, unseen. Only reading the models back (VerifyModels) shows it.

#include <functional>

#include "device/device_link.h"
#include "spec/spec_set.h"

namespace vordane {

enum class TransferResult {
  Done,
  Cancelled,  // stopped by the progress callback; an upload's models sent so far stay sent, a download
              // changes nothing
  Declined,   // the upload's confirmation was answered with Cancel; nothing was sent
  Failed,     // a transaction failed; the user has been told which model
};

// Called after each model has been moved, with its slot and the number of models in use; return false
// to stop after this model.
using ModelProgress = std::function<bool(int model, int modelCount)>;

// Reads models 0..modelCount-1 from the device into `set` (comments and modelCount stay). All or
// nothing: a download that fails or is cancelled leaves every model as it was, and says so.
TransferResult ReadAllModels(DeviceLink& link, SpecSet& set, const ModelProgress& progress = {});

// Asks "全ての機種を書き込みます。よろしいですか?" through the link's reporter, then writes models
// 0..modelCount-1 and reports "書き込みました" only when every model and the restored selection were
// written.
TransferResult WriteAllModels(DeviceLink& link, const SpecSet& set, const ModelProgress& progress = {});

// Puts the device's selection back. After a failure that has been reported, a device that no longer
// answers is not reported a second time.
bool RestoreSelection(DeviceLink& link, std::int32_t selection, bool afterFailure);

// Changes the one option the program knows and sends the whole option block back.
bool WriteTargetRemovalNg(DeviceLink& link, bool removedTargetIsNg);

}  // namespace vordane
