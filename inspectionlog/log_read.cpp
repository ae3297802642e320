#include "inspectionlog/log_read.h"

#include <algorithm>

#include "text/number_text.h"

namespace vordane {

LogReadOutcome ReadDeviceLog(DeviceLink& link, std::vector<LogRecord>& records, const LogProgress& progress,
                             const std::function<void()>& beforeReplace) {
  LogReadOutcome outcome;
  const auto replace = [&] {
    if (beforeReplace) beforeReplace();
    records.clear();
    records.reserve(kMaxLogRecords);
  };
  // A device that restarts goes back to model 0 and to its first record. Its selected model, read before
  // and after, shows a restart wherever the model was another than 0.
  const std::optional<std::int32_t> selection = link.ReadCurrentModel();
  if (!selection) {
    link.reporter().Warn("装置が応答しません。記録を読み込めませんでした。");
    outcome.result = LogReadResult::Failed;
    return outcome;
  }
  const std::optional<std::int32_t> count = link.GetLogCount();
  if (!count) {
    link.reporter().Warn("装置から記録の件数を読めませんでした。");
    outcome.result = LogReadResult::Failed;
    return outcome;
  }
  outcome.deviceCount = std::max(*count, 0);
  // Records read from an unknown position would mislead. The write has reported its own failure.
  if (!link.SetLogReadIndex(0)) {
    outcome.result = LogReadResult::Failed;
    return outcome;
  }
  const int total = std::min(outcome.deviceCount, kMaxLogRecords);
  if (total == 0) replace();
  LogRecordBytes first{};
  for (int i = 0; i < total; ++i) {
    LogRecordBytes bytes{};
    // A device that restarts goes back to its first record, and a record carries no number of its own:
    // a later record that is the first one again is asked for once more from its own position. A real
    // repeat comes back the same. (A restart between that position and its record still goes unseen.)
    const bool read = link.ReadLogRecord(bytes) &&
                      (i == 0 || bytes != first || (link.SetLogReadIndex(i) && link.ReadLogRecord(bytes)));
    if (!read) {
      // Bytes after the record before may have been its own tail: that record is not kept either.
      if (link.lastReplyDoubted() && i > 0 && !records.empty()) records.pop_back();
      link.reporter().Warn(FormatC("記録 %d 件のうち %d 件を読み込みました。装置からの応答が途切れました。", total,
                                   i > 0 ? static_cast<int>(records.size()) : 0));
      outcome.result = LogReadResult::Failed;
      return outcome;
    }
    if (i == 0) {
      first = bytes;
      replace();
    }
    records.push_back(DecodeLogRecord(bytes));
    if (progress && !progress(i + 1, total)) {
      outcome.result = LogReadResult::Cancelled;
      break;
    }
  }
  const std::optional<std::int32_t> after = link.SelectionAfterRecord(*selection);
  if (!after && link.lastReplyDoubted() && !records.empty()) records.pop_back();
  if (after && *after != *selection) {
    records.clear();
    link.reporter().Warn("装置が再起動した可能性があります。読み込んだ記録は使えません。もう一度読み込んでください。");
    outcome.result = LogReadResult::Failed;
    return outcome;
  }
  if (!after) {
    link.reporter().Warn(
        FormatC("記録 %d 件を読み込みましたが、装置が最後の確認に応答しません。", static_cast<int>(records.size())));
    outcome.result = LogReadResult::Failed;
    return outcome;
  }
  if (outcome.result == LogReadResult::Cancelled) return outcome;
  if (outcome.deviceCount > kMaxLogRecords) {
    link.reporter().Warn(
        FormatC("装置には %d 件の記録があります。最初の %d 件を読み込みました。", outcome.deviceCount, kMaxLogRecords));
  }
  return outcome;
}

}  // namespace vordane
