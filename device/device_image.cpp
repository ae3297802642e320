/*
 * Moves whole device images over a DeviceLink in slot walks and reports a failure together with
 * what had been rewritten by then. Reading takes the option block, then the models; writing sends
 * the models, then the options, and afterwards reads both back, the models through VerifyModels.
 * Option bytes travel through link.options, so handling an image that has them replaces what the
 * link holds there. A pass that stops early yields nullopt or an outcome whose complete is false.
 */
#include "device/device_image.h"

#include "device/firmware.h"
#include "text/number_text.h"

namespace vordane {
namespace {

bool HasOptionBlock(const DeviceLink& link) { return FirmwareAtLeast(link.FirmwareVersion, kFirmwareForTargetRemoval); }

// Counts the progress of a second pass on from the first's.
SlotProgress Offset(const SlotProgress& progress, int before, int total) {
  // An empty callback stays empty rather than becoming a wrapper around nothing.
  if (!progress) return {};
  // With before 20 and total 40, a read-back that has done 3 slots reports 23 of 40; the walk's
  // own total is ignored.
  return [=](int done, int) { return progress(before + done, total); };
}

}  // namespace

VerifyOutcome VerifyModels(DeviceLink& link, std::span<const ModelRecord> expected, const SlotProgress& progress,
                           const std::string& afterFailure) {
  VerifyOutcome outcome;
  const SlotWalk walk = WalkSlots(
      link, static_cast<int>(expected.size()), false,
      [&](int slot) {
        ModelRecord record{};
        if (!link.ReadModelRecord(record)) return false;
        // A mismatch does not end the walk, so one pass collects every slot that differs.
        if (record != expected[static_cast<std::size_t>(slot)]) outcome.differing.push_back(slot);
        return true;
      },
      progress);
  outcome.complete = walk.end == SlotWalk::End::Done;
  outcome.cancelled = walk.end == SlotWalk::End::Cancelled;
  if (outcome.cancelled) link.reporter().Warn("中止しました。" + afterFailure);
  if (walk.end == SlotWalk::End::Failed) link.reporter().Warn(WalkFailure(walk, SlotLabel, "読み返せ") + afterFailure);
  return outcome;
}

std::optional<DeviceImage> ReadDeviceImage(DeviceLink& link, const SlotProgress& progress) {
  DeviceImage image;
  // The option block first: bytes behind the last reply of a command would go unseen, and a pass over
  // the models ends with a write whose acknowledgement is never read as data.
  if (HasOptionBlock(link)) {
    if (!link.ReadDeviceOptions()) {
      link.reporter().Warn("装置の設定を読み込めませんでした。");
      return std::nullopt;
    }
    // Encoding what was just decoded gives back the 48 bytes received.
    image.options = EncodeDeviceOptions(link.options);
  }
  const SlotWalk walk = WalkSlots(
      link, kMaxModels, false,
      [&](int slot) { return link.ReadModelRecord(image.models[static_cast<std::size_t>(slot)]); }, progress);
  if (walk.end != SlotWalk::End::Done) {
    link.reporter().Warn(WalkFailure(walk, SlotLabel, "読み込め"));
    return std::nullopt;
  }
  return image;
}

VerifyOutcome WriteDeviceImage(DeviceLink& link, const DeviceImage& image, const SlotProgress& progress) {
  const int total = 2 * kMaxModels;
  const SlotWalk walk = WalkSlots(
      link, kMaxModels, true,
      [&](int slot) { return link.WriteModelRecord(image.models[static_cast<std::size_t>(slot)]); },
      Offset(progress, 0, total));
  if (walk.end != SlotWalk::End::Done) {
    link.reporter().Warn(WalkFailure(walk, SlotLabel, "書き込め") + RewrittenNote(walk));
    return {};
  }
  std::string rewritten = RewrittenNote(walk);
  constexpr const char* kOptionsWritten = "装置の設定も書き込みました。";
  if (image.options) {
    // WriteDeviceOptions sends link.options, so the image's block has to be put there first; it
    // stays there even when the write fails.
    link.options = DecodeDeviceOptions(*image.options);
    if (!link.WriteDeviceOptions()) {
      link.reporter().Warn("装置の設定を書き込めませんでした。" + rewritten);
      return {};
    }
    rewritten += kOptionsWritten;
  }
  VerifyOutcome outcome = VerifyModels(link, image.models, Offset(progress, kMaxModels, total), rewritten);
  if (outcome.complete && image.options) {
    // This replaces link.options with the device's block, so the comparison below is with what
    // came back, not with what was sent.
    outcome.complete = link.ReadDeviceOptions();
    if (!outcome.complete) link.reporter().Warn("装置の設定を読み返せませんでした。" + rewritten);
    if (outcome.complete && EncodeDeviceOptions(link.options) != *image.options) outcome.differing.push_back(-1);
  }
  if (!outcome.differing.empty()) {
    // The mark -1 is pushed after the slot numbers, so the last entry tells: {3, -1} drops the
    // sentence about the options.
    const bool optionsAsWritten = image.options && outcome.differing.back() != -1;
    outcome.rewritten = RewrittenNote(walk, outcome.differing) + (optionsAsWritten ? kOptionsWritten : "");
  }
  return outcome;
}

}  // namespace vordane
