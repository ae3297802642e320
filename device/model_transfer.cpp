#include "device/model_transfer.h"

#include "device/model_record.h"
#include "spec/number_text.h"
#include "spec/shift_jis.h"

namespace vordane {
namespace {

constexpr const char* kModelsUnchanged = "機種は読み込む前のままです。";

std::string ModelLabel(int slot, const ModelSpec& model) {
  return FormatC("#%02d ", slot + 1) + FromShiftJis(model.NameText()).toStdString();
}

}  // namespace

bool RestoreSelection(DeviceLink& link, std::int32_t selection, bool afterFailure) {
  if (!afterFailure) return link.SelectModel(selection);
  DeviceLink::QuietWrites quiet(link);
  return link.SelectModel(selection);
}

TransferResult ReadAllModels(DeviceLink& link, SpecSet& set, const ModelProgress& progress) {
  const std::optional<std::int32_t> selection = link.ReadCurrentModel();
  if (!selection) {
    link.reporter().Warn("装置が応答しません。機種を読み込めませんでした。");
    return TransferResult::Failed;
  }
  const int modelCount = ClampCount(set.modelCount, kMaxModels);
  // Read into a copy: the set takes the device's models only when every one of them has arrived.
  std::array<ModelSpec, kMaxModels> models = set.models;
  TransferResult result = TransferResult::Done;
  for (int i = 0; i < modelCount; ++i) {
    ModelRecord record{};
    if (!link.SelectModel(i) || !link.ReadModelRecord(record)) {
      link.reporter().Warn(FormatC("機種 #%02d を装置から読み込めませんでした。読み込みを中止しました。%s", i + 1,
                                   kModelsUnchanged));
      result = TransferResult::Failed;
      break;
    }
    DecodeModelRecord(record, models[static_cast<std::size_t>(i)]);
    if (progress && !progress(i, modelCount)) {
      link.reporter().Warn(std::string("読み込みを中止しました。") + kModelsUnchanged);
      result = TransferResult::Cancelled;
      break;
    }
  }
  if (result == TransferResult::Done) set.models = models;
  if (!RestoreSelection(link, *selection, result == TransferResult::Failed)) result = TransferResult::Failed;
  return result;
}

TransferResult WriteAllModels(DeviceLink& link, const SpecSet& set, const ModelProgress& progress) {
  Reporter& reporter = link.reporter();
  if (!reporter.ConfirmOkCancel("全ての機種を書き込みます。よろしいですか?")) {
    reporter.Warn("中止しました");
    return TransferResult::Declined;
  }
  const std::optional<std::int32_t> selection = link.ReadCurrentModel();
  if (!selection) {
    reporter.Warn("装置が応答しません。書き込みを中止しました。");
    return TransferResult::Failed;
  }
  const int modelCount = ClampCount(set.modelCount, kMaxModels);
  TransferResult result = TransferResult::Done;
  for (int i = 0; i < modelCount; ++i) {
    const ModelSpec& model = set.models[static_cast<std::size_t>(i)];
    if (!link.SelectModel(i) || !link.WriteModelRecord(EncodeModelRecord(model))) {
      reporter.Warn("機種 " + ModelLabel(i, model) + " を書き込めませんでした。書き込みを中止しました。");
      result = TransferResult::Failed;
      break;
    }
    if (progress && !progress(i, modelCount)) {
      result = TransferResult::Cancelled;
      break;
    }
  }
  if (!RestoreSelection(link, *selection, result == TransferResult::Failed)) result = TransferResult::Failed;
  if (result == TransferResult::Done) reporter.Warn("書き込みました");
  if (result == TransferResult::Cancelled) reporter.Warn("中止しました");
  return result;
}

bool WriteTargetRemovalNg(DeviceLink& link, bool removedTargetIsNg) {
  link.options.TargetRemovalNg = removedTargetIsNg ? 1 : 0;
  return link.WriteDeviceOptions();
}

}  // namespace vordane
