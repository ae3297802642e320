#include "device/model_transfer.h"

#include "device/device_image.h"
#include "device/model_record.h"
#include "text/number_text.h"
#include "text/shift_jis.h"

namespace vordane {

using messages::kModelsUnchanged;

namespace {

// The read pass of a download, which says nothing: `set` takes the device's models, and `images` their
// images, only when the whole pass has succeeded.
SlotWalk ReadModels(DeviceLink& link, SpecSet& set, const SlotProgress& progress, std::vector<ModelRecord>* images) {
  const int modelCount = ClampCount(set.modelCount, kMaxModels);
  std::array<ModelSpec, kMaxModels> models = set.models;
  std::vector<ModelRecord> records(static_cast<std::size_t>(modelCount));
  const SlotWalk walk = WalkSlots(
      link, modelCount, false,
      [&](int slot) {
        ModelRecord& record = records[static_cast<std::size_t>(slot)];
        if (!link.ReadModelRecord(record)) return false;
        DecodeModelRecord(record, models[static_cast<std::size_t>(slot)]);
        return true;
      },
      progress);
  if (walk.end == SlotWalk::End::Done) {
    set.models = models;
    if (images) *images = std::move(records);
  }
  return walk;
}

// What a read pass that did not end done says about the device.
std::string ReadFailure(const SlotWalk& walk) {
  if (walk.end == SlotWalk::End::Cancelled) return walk.selectionKept ? "" : messages::kSelectionNotRestored;
  return WalkFailure(walk, SlotLabel, messages::SlotMove::ReadFromDevice);
}

TransferResult ResultOf(const SlotWalk& walk) {
  if (walk.end == SlotWalk::End::Done) return TransferResult::Done;
  return walk.end == SlotWalk::End::Cancelled ? TransferResult::Cancelled : TransferResult::Failed;
}

}  // namespace

TransferResult ReadAllModels(DeviceLink& link, SpecSet& set, const SlotProgress& progress,
                             std::vector<ModelRecord>* images) {
  const SlotWalk walk = ReadModels(link, set, progress, images);
  if (walk.end != SlotWalk::End::Done) link.reporter().Warn(ReadFailure(walk) + kModelsUnchanged);
  return ResultOf(walk);
}

DeviceModels ReadDeviceModels(DeviceLink& link, const SpecSet& like, const SlotProgress& progress) {
  // What the link says meanwhile (a write error) is gathered for the caller's own message.
  class Gathered : public Reporter {
   public:
    void Warn(const std::string& message) override { Add(message); }
    bool ConfirmOkCancel(const std::string&) override { return false; }
    void Add(const std::string& message) { text += (text.empty() || message.empty() ? "" : " ") + message; }
    std::string text;
  } gathered;
  DeviceModels read;
  read.models = like;
  link.TraceEvent(FormatC("reading models #01..#%02d to compare them, nothing is written to them",
                          ClampCount(like.modelCount, kMaxModels)));
  SlotWalk walk;
  {
    const DeviceLink::ReportsTo reports(link, gathered);
    walk = ReadModels(link, read.models, progress, &read.images);
  }
  read.result = ResultOf(walk);
  link.TraceEvent(read.result == TransferResult::Done ? "the models to compare are read" : "the read to compare failed");
  if (read.result != TransferResult::Done) {
    gathered.Add(ReadFailure(walk));
    read.failure = gathered.text;
  }
  return read;
}

UploadOutcome WriteAllModels(DeviceLink& link, const SpecSet& set, bool verify, const SlotProgress& progress) {
  const int modelCount = ClampCount(set.modelCount, kMaxModels);
  std::vector<ModelRecord> records;
  for (int i = 0; i < modelCount; ++i) records.push_back(EncodeModelRecord(set.models[static_cast<std::size_t>(i)]));
  const int total = verify ? 2 * modelCount : modelCount;
  const auto label = [&](int slot) {
    return SlotLabel(slot) + " " + FromShiftJis(set.models[static_cast<std::size_t>(slot)].NameText()).toStdString();
  };

  UploadOutcome outcome;
  const SlotWalk walk = WalkSlots(
      link, modelCount, true, [&](int slot) { return link.WriteModelRecord(records[static_cast<std::size_t>(slot)]); },
      [&](int done, int) { return !progress || progress(done, total); });
  switch (walk.end) {
    case SlotWalk::End::Done:
      break;
    case SlotWalk::End::Cancelled:
      link.reporter().Warn(messages::kStopped + RewrittenNote(walk));
      outcome.result = TransferResult::Cancelled;
      return outcome;
    case SlotWalk::End::Failed:
      link.reporter().Warn(WalkFailure(walk, label, messages::SlotMove::Write) +
                           (walk.failedSlot >= 0 ? messages::kWriteStopped : "") + RewrittenNote(walk));
      return outcome;
  }
  if (!verify) {
    outcome.result = TransferResult::Done;
    return outcome;
  }
  const VerifyOutcome verified = VerifyModels(
      link, records, [&](int done, int) { return !progress || progress(modelCount + done, total); },
      RewrittenNote(walk));
  if (!verified.complete) {
    if (verified.cancelled) outcome.result = TransferResult::Cancelled;
    return outcome;
  }
  outcome.differing = verified.differing;
  outcome.rewritten = RewrittenNote(walk, verified.differing);
  outcome.result = verified.differing.empty() ? TransferResult::Done : TransferResult::Failed;
  return outcome;
}

bool ReadOptionsConfirmed(DeviceLink& link) {
  const DeviceOptions held = link.options;
  if (!link.ReadDeviceOptions()) return false;
  const DeviceOptions first = link.options;
  if (link.ReadDeviceOptions() && link.options == first) return true;
  link.options = held;
  return false;
}

OptionWrite WriteTargetRemovalNg(DeviceLink& link, bool removedTargetIsNg) {
  link.options.TargetRemovalNg = removedTargetIsNg ? 1 : 0;
  const DeviceOptions sent = link.options;
  OptionWrite write;
  write.acknowledged = link.WriteDeviceOptions();
  if (!write.acknowledged) return write;
  link.TraceEvent("reading the option block back: an acknowledgement is no proof");
  write.readBack = ReadOptionsConfirmed(link);
  write.stored = write.readBack && link.options == sent;
  return write;
}

}  // namespace vordane
