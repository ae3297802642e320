#include "device/device_image.h"

#include "device/firmware.h"
#include "device/model_transfer.h"
#include "spec/number_text.h"

namespace vordane {
namespace {

// Selects each slot in turn and hands it to `step`; puts the device's selection back afterwards.
// False when a transaction failed (reported, naming the model) or the selection could not be restored.
bool ForEachSlot(DeviceLink& link, int count, const char* action,
                 const std::function<bool(int slot)>& step, const ImageProgress& progress) {
  const std::optional<std::int32_t> selection = link.ReadCurrentModel();
  if (!selection) {
    link.reporter().Warn("装置が応答しません。");
    return false;
  }
  bool ok = true;
  for (int slot = 0; slot < count && ok; ++slot) {
    ok = link.SelectModel(slot) && step(slot);
    if (!ok) link.reporter().Warn(FormatC("機種 #%02d を", slot + 1) + action + "ませんでした。");
    if (ok && progress) progress(slot + 1, count);
  }
  return RestoreSelection(link, *selection, !ok) && ok;
}

bool HasOptionBlock(const DeviceLink& link) { return FirmwareAtLeast(link.FirmwareVersion, kFirmwareForTargetRemoval); }

}  // namespace

VerifyOutcome VerifyModels(DeviceLink& link, std::span<const ModelRecord> expected, const ImageProgress& progress) {
  VerifyOutcome outcome;
  outcome.complete = ForEachSlot(
      link, static_cast<int>(expected.size()), "読み返せ",
      [&](int slot) {
        ModelRecord record{};
        if (!link.ReadModelRecord(record)) return false;
        if (record != expected[static_cast<std::size_t>(slot)]) outcome.differing.push_back(slot);
        return true;
      },
      progress);
  return outcome;
}

std::optional<DeviceImage> ReadDeviceImage(DeviceLink& link, const ImageProgress& progress) {
  DeviceImage image;
  const bool read = ForEachSlot(
      link, kMaxModels, "読み込め",
      [&](int slot) { return link.ReadModelRecord(image.models[static_cast<std::size_t>(slot)]); }, progress);
  if (!read) return std::nullopt;
  if (HasOptionBlock(link)) {
    if (!link.ReadDeviceOptions()) {
      link.reporter().Warn("装置の設定を読み込めませんでした。");
      return std::nullopt;
    }
    image.options = EncodeDeviceOptions(link.options);
  }
  return image;
}

VerifyOutcome WriteDeviceImage(DeviceLink& link, const DeviceImage& image, const ImageProgress& progress) {
  const bool written = ForEachSlot(
      link, kMaxModels, "書き込め",
      [&](int slot) { return link.WriteModelRecord(image.models[static_cast<std::size_t>(slot)]); }, progress);
  if (!written) return {};
  if (image.options) {
    link.options = DecodeDeviceOptions(*image.options);
    if (!link.WriteDeviceOptions()) {
      link.reporter().Warn("装置の設定を書き込めませんでした。");
      return {};
    }
  }
  VerifyOutcome outcome = VerifyModels(link, image.models);
  if (outcome.complete && image.options) {
    outcome.complete = link.ReadDeviceOptions();
    if (!outcome.complete) link.reporter().Warn("装置の設定を読み返せませんでした。");
    if (outcome.complete && EncodeDeviceOptions(link.options) != *image.options) outcome.differing.push_back(-1);
  }
  return outcome;
}

}  // namespace vordane
