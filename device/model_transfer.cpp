/*
 * Moves a set's models to and from the device and confirms what the device then holds. Reading and
 * writing go through WalkSlots, which calls back for a slot and returns how the walk ended; that
 * end is turned into a result and a message for the link's reporter. Models are staged in local
 * copies, so a set changes only after a complete read. The option functions work on the block held
 * in `link.options`, which a read overwrites, and so keep copies to compare with or to put back.
 */
#include "device/model_transfer.h"

#include "device/device_image.h"
#include "device/model_record.h"
#include "text/number_text.h"
#include "text/shift_jis.h"

namespace vordane {
namespace {

constexpr const char* kModelsUnchanged = "読み込みを中止しました。機種は読み込む前のままです。";

}  // namespace

TransferResult ReadAllModels(DeviceLink& link, SpecSet& set, const SlotProgress& progress,
                             std::vector<ModelRecord>* images) {
  // Clamped so that the slot numbers stay inside the model array.
  const int modelCount = ClampCount(set.modelCount, kMaxModels);
  // Read into a copy: the set takes the device's models only when the whole pass has succeeded.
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
  switch (walk.end) {
    case SlotWalk::End::Done:
      // Slots from modelCount on were not decoded and still hold their copied values, so assigning
      // the whole array leaves them unchanged.
      set.models = models;
      if (images) *images = std::move(records);
      return TransferResult::Done;
    case SlotWalk::End::Cancelled:
      link.reporter().Warn(std::string(walk.selectionKept ? "" : "装置の選択機種を元に戻せませんでした。") +
                           kModelsUnchanged);
      return TransferResult::Cancelled;
    case SlotWalk::End::Failed:
      break;
  }
  link.reporter().Warn(WalkFailure(walk, SlotLabel, "装置から読み込め") + kModelsUnchanged);
  return TransferResult::Failed;
}

DeviceModels ReadDeviceModels(DeviceLink& link, const SpecSet& like, const SlotProgress& progress) {
  // What the download would tell the user is gathered for the caller's own message.
  class Gathered : public Reporter {
   public:
    void Warn(const std::string& message) override { text += (text.empty() ? "" : " ") + message; }
    // A question is answered with a refusal, as no user sees it.
    bool ConfirmOkCancel(const std::string&) override { return false; }
    std::string text;
  } gathered;
  DeviceModels read;
  read.models = like;
  link.TraceEvent(FormatC("reading models #01..#%02d to compare them, nothing is written to them",
                          ClampCount(like.modelCount, kMaxModels)));
  {
    // The block limits the redirection of the link's messages to the read itself.
    const DeviceLink::ReportsTo reports(link, gathered);
    read.result = ReadAllModels(link, read.models, progress, &read.images);
  }
  link.TraceEvent(read.result == TransferResult::Done ? "the models to compare are read" : "the read to compare failed");
  if (read.result != TransferResult::Done) {
    read.models = like;
    // What the download adds about the document it would have changed is no news to a comparison.
    if (read.failure = gathered.text; read.failure.ends_with(kModelsUnchanged)) {
      read.failure.resize(read.failure.size() - std::string_view(kModelsUnchanged).size());
    }
  }
  return read;
}

UploadOutcome WriteAllModels(DeviceLink& link, const SpecSet& set, bool verify, const SlotProgress& progress) {
  const int modelCount = ClampCount(set.modelCount, kMaxModels);
  std::vector<ModelRecord> records;
  // All records are encoded before the first write, and the same bytes later serve as the
  // reference for the verification.
  for (int i = 0; i < modelCount; ++i) records.push_back(EncodeModelRecord(set.models[static_cast<std::size_t>(i)]));
  // With 5 models and `verify` the total is 10; the verification adds 5 to its own count, so
  // progress does not start over.
  const int total = verify ? 2 * modelCount : modelCount;
  const auto label = [&](int slot) {
    return SlotLabel(slot) + " " + FromShiftJis(set.models[static_cast<std::size_t>(slot)].NameText()).toStdString();
  };

  UploadOutcome outcome;
  // The progress wrapper replaces the walk's total with the overall one and tests `progress`
  // first, since it may be empty; an empty one means go on.
  const SlotWalk walk = WalkSlots(
      link, modelCount, true, [&](int slot) { return link.WriteModelRecord(records[static_cast<std::size_t>(slot)]); },
      [&](int done, int) { return !progress || progress(done, total); });
  switch (walk.end) {
    case SlotWalk::End::Done:
      break;
    case SlotWalk::End::Cancelled:
      link.reporter().Warn("中止しました。" + RewrittenNote(walk));
      outcome.result = TransferResult::Cancelled;
      return outcome;
    case SlotWalk::End::Failed:
      // The outcome still carries its initial Failed, so only the message is put together here.
      // The words that writing was stopped are added only when the failure belongs to a slot.
      link.reporter().Warn(WalkFailure(walk, label, "書き込め") +
                           (walk.failedSlot >= 0 ? "書き込みを中止しました。" : "") + RewrittenNote(walk));
      return outcome;
  }
  if (!verify) {
    outcome.result = TransferResult::Done;
    return outcome;
  }
  const VerifyOutcome verified = VerifyModels(
      link, records, [&](int done, int) { return !progress || progress(modelCount + done, total); },
      RewrittenNote(walk));
  // An incomplete verification stays Failed unless it was cancelled, and it leaves `differing`
  // empty, so a caller cannot take an empty list alone for success.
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
  // Kept aside because the second read overwrites `link.options`.
  const DeviceOptions first = link.options;
  if (link.ReadDeviceOptions() && link.options == first) return true;
  // Two whole but unequal replies end here too, with the second one in `link.options` until the
  // held block is put back.
  link.options = held;
  return false;
}

OptionWrite WriteTargetRemovalNg(DeviceLink& link, bool removedTargetIsNg) {
  // The other options go out as `link.options` holds them, so the block must have been read from
  // the device before this call.
  link.options.TargetRemovalNg = removedTargetIsNg ? 1 : 0;
  const DeviceOptions sent = link.options;
  OptionWrite write;
  write.acknowledged = link.WriteDeviceOptions();
  if (!write.acknowledged) return write;
  link.TraceEvent("reading the option block back: an acknowledgement is no proof");
  // `link.options` equals `sent` on entry, so when two whole replies differ it is the sent block
  // that is put back.
  write.readBack = ReadOptionsConfirmed(link);
  // `readBack` without `stored` means that the device gave the same block twice, but not the one
  // written.
  write.stored = write.readBack && link.options == sent;
  return write;
}

}  // namespace vordane
