#include "inspectionlog/log_read.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "text/number_text.h"

namespace vordane {
namespace {

std::span<const std::uint8_t, kLogRecordBytes> RecordAt(std::span<const std::uint8_t> records, int index) {
  return records.subspan(static_cast<std::size_t>(index) * kLogRecordBytes).first<kLogRecordBytes>();
}

bool SameBytes(std::span<const std::uint8_t, kLogRecordBytes> a, std::span<const std::uint8_t, kLogRecordBytes> b) {
  return std::memcmp(a.data(), b.data(), kLogRecordBytes) == 0;
}

// Whether the earlier read's last two records differ and follow each other nowhere else in it: a device
// reading from another position than the one it was sent could otherwise send them too.
std::string CheckLastPair(std::span<const std::uint8_t> records, int count) {
  const int last = count - 1;
  if (SameBytes(RecordAt(records, last - 1), RecordAt(records, last))) return "前回の最後の 2 件が同じ記録です";
  for (int i = 0; i + 1 < last; ++i) {
    if (SameBytes(RecordAt(records, i), RecordAt(records, last - 1)) &&
        SameBytes(RecordAt(records, i + 1), RecordAt(records, last))) {
      return "前回の最後の 2 件と同じ並びが前回の読み込みにほかにもあります";
    }
  }
  return {};
}

// Why the earlier read cannot be built on, after asking the device for its last two records from the
// position of the first of them; empty when the device sent exactly those two. One record is not
// enough: a device whose first read after a position does not move on, or one that reads from the
// record after it, sends the right record first as often as not.
std::string CheckPosition(DeviceLink& link, std::span<const std::uint8_t> earlier, int earlierCount, int total) {
  if (earlierCount > total) return FormatC("装置の記録が前回の %d 件より少なくなっています", earlierCount);
  if (earlierCount < 2) return "前回の読み込みが 1 件だけです";
  if (std::string why = CheckLastPair(earlier, earlierCount); !why.empty()) return why;
  const int from = earlierCount - 2;
  // A device that does not take the position is no failure: the full read follows.
  bool positioned = false;
  {
    const DeviceLink::QuietWrites quiet(link);
    positioned = link.SetLogReadIndex(from);
  }
  if (!positioned) return FormatC("装置が読み出し位置 %d を受け付けませんでした", from);
  for (const int index : {from, from + 1}) {
    LogRecordBytes bytes{};
    if (!link.ReadLogRecord(bytes)) return FormatC("読み出し位置 %d からの記録を読めませんでした", from);
    if (!SameBytes(bytes, RecordAt(earlier, index))) {
      return FormatC("読み出し位置 %d からの 2 件が前回と違います（記録が消去されたか、位置が使われていません）", from);
    }
  }
  return {};
}

// How often a full read is made at most before a log whose first record keeps coming round again is
// taken for a device that restarts.
constexpr int kMostFullReads = 3;

}  // namespace

LogReadOutcome ReadDeviceLog(DeviceLink& link, std::vector<LogRecord>& records, const LogProgress& progress,
                             const std::function<void()>& beforeReplace, const EarlierRead& earlier) {
  LogReadOutcome outcome;
  // The records from the first on that are known to be the device's: those before the first record came
  // round again (two reads that agree may both hold the same restart). Only these are kept when the read
  // stops early; the records held before the read stay as they are until the first record has come.
  std::size_t trusted = records.size();
  const auto replace = [&] {
    if (beforeReplace) beforeReplace();
    records.clear();
    records.reserve(kMaxLogRecords);
    trusted = 0;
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
  const int total = std::min(outcome.deviceCount, kMaxLogRecords);
  const int earlierCount =
      static_cast<int>(std::min<std::size_t>(earlier.records.size() / kLogRecordBytes, kMaxLogRecords));
  std::string why = earlierCount == 0 ? earlier.absent : CheckPosition(link, earlier.records, earlierCount, total);
  int start = why.empty() ? earlierCount : 0;
  // The records asked for, counted as the progress shows them: the two that checked the position too.
  int asked = start > 0 ? 2 : 0;
  // What happened, in place of what was to be done, once the read has failed.
  const auto failed = [&](const std::string& what) {
    outcome.how = (start > 0 ? "新しい記録だけを読み込み: " : "すべての記録を読み込み: ") + what;
    outcome.result = LogReadResult::Failed;
  };
  // Records that may hold a restart anywhere in them: none is kept.
  const auto restarted = [&] {
    records.clear();
    link.reporter().Warn("装置が再起動した可能性があります。読み込んだ記録は使えません。もう一度読み込んでください。");
    failed("装置が再起動した可能性があります");
  };
  // A device that went back after the two checked records sends records of the earlier read again as
  // new ones: any of them seen among the new records makes it the full read after all.
  std::unordered_set<std::string_view> earlierRecords;
  if (start > 0) {
    earlierRecords.reserve(static_cast<std::size_t>(start));
    for (int i = 0; i < start; ++i) {
      const auto record = RecordAt(earlier.records, i);
      earlierRecords.emplace(reinterpret_cast<const char*>(record.data()), record.size());
    }
  }
  // A device that restarts goes back to its first record, and a record carries no number of its own:
  // a full read in which the first record comes round again is read again from the first, and taken
  // only once a read of every record shows no first record again (no restart) or sends the same records
  // as an earlier read (a log that really holds the first record again). No position but 0 is asked
  // for, so a device that takes every position as 0 is read right too.
  std::vector<std::vector<std::uint8_t>> earlierPasses;
  int pass = 1;
  int firstAgainAt = 0;
  LogRecordBytes first{};
  for (bool again = true; again;) {
    again = false;
    bool trustedSoFar = true;
    std::vector<bool> agreesSoFar(earlierPasses.size(), true);
    if (start > 0) {
      outcome.kind = LogReadKind::Incremental;
      outcome.fromEarlier = start;
      outcome.how = start == total
                        ? FormatC("新しい記録だけを読み込み: 新しい記録はありません、履歴から %d 件", start)
                        : FormatC("新しい記録だけを読み込み: 装置から %d 件、履歴から %d 件", total - start, start);
      link.TraceEvent(start == total
                          ? FormatC("incremental log read: no new records, 0 to %d from the earlier read", start - 1)
                          : FormatC("incremental log read: records %d to %d asked for, 0 to %d from the earlier read",
                                    start, total - 1, start - 1));
      replace();
      for (int i = 0; i < start; ++i) records.push_back(DecodeLogRecord(RecordAt(earlier.records, i)));
      trusted = records.size();
      if (progress && !progress(asked, total - start + asked)) outcome.result = LogReadResult::Cancelled;
    } else {
      outcome.kind = LogReadKind::Full;
      outcome.fromEarlier = 0;
      // A device that restarted may have lost records too: each read again starts from the same count.
      if (pass > 1 && link.GetLogCount() != std::optional<std::int32_t>(*count)) {
        restarted();
        return outcome;
      }
      if (pass > 1) {
        outcome.how =
            FormatC("すべての記録を読み込み（最初の記録が位置 %d にもう一度来たので、%d 回目）", firstAgainAt, pass);
        link.TraceEvent(
            FormatC("full log read again (read %d): the first record came round again at %d", pass, firstAgainAt));
      } else {
        outcome.how = why.empty() ? std::string("すべての記録を読み込み") : "すべての記録を読み込み（" + why + "）";
        link.TraceEvent("full log read" + (why.empty() ? std::string() : ": " + why));
      }
      // Records read from an unknown position would mislead. The write has reported its own failure.
      if (!link.SetLogReadIndex(0)) {
        records.resize(std::min(records.size(), trusted));
        failed("装置が読み出し位置 0 を受け付けませんでした");
        return outcome;
      }
      if (total == 0) replace();
    }
    const int passOffset = start > 0 ? 0 : (pass - 1) * total;
    const int toAsk = start > 0 ? total - start + asked : pass * total;
    for (int i = start; outcome.result == LogReadResult::Done && i < total; ++i) {
      LogRecordBytes bytes{};
      if (!link.ReadLogRecord(bytes)) {
        // Bytes after the record before may have been its own tail: that record is not kept either.
        if (link.lastReplyDoubted() && i > 0 && !records.empty()) records.pop_back();
        records.resize(std::min(records.size(), trusted));
        const int kept = i > 0 || pass > 1 ? static_cast<int>(records.size()) : 0;
        link.reporter().Warn(
            FormatC("記録 %d 件のうち %d 件を読み込みました。装置からの応答が途切れました。", total, kept));
        failed(FormatC("記録 %d 件のうち %d 件で応答が途切れました", total, kept));
        return outcome;
      }
      if (start > 0 &&
          earlierRecords.contains(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        why = FormatC("位置 %d に前回の読み込みの記録がもう一度来ました", i);
        start = 0;
        asked = 0;
        // The new records before it may have come from anywhere: none of them is kept.
        records.clear();
        trusted = 0;
        again = true;
        break;
      }
      if (i == 0) {
        first = bytes;
        replace();
      } else if (start == 0 && bytes == first && trustedSoFar) {
        trustedSoFar = false;
        firstAgainAt = i;
      }
      for (std::size_t p = 0; p < earlierPasses.size(); ++p) {
        const std::span<const std::uint8_t> earlierPass(earlierPasses[p]);
        agreesSoFar[p] = agreesSoFar[p] && SameBytes(RecordAt(earlierPass, i), bytes);
      }
      records.push_back(DecodeLogRecord(bytes));
      if (trustedSoFar) trusted = records.size();
      if (progress && !progress(passOffset + i - start + 1 + asked, toAsk)) outcome.result = LogReadResult::Cancelled;
    }
    if (again || start > 0 || outcome.result != LogReadResult::Done || trustedSoFar ||
        std::ranges::find(agreesSoFar, true) != agreesSoFar.end())
      continue;
    // The first record came round again and no earlier read sent the same records.
    if (pass == kMostFullReads) {
      restarted();
      return outcome;
    }
    std::vector<std::uint8_t>& passBytes = earlierPasses.emplace_back(records.size() * kLogRecordBytes);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const LogRecordBytes encoded = EncodeLogRecord(records[i]);
      std::copy(encoded.begin(), encoded.end(), passBytes.begin() + static_cast<std::ptrdiff_t>(i * kLogRecordBytes));
    }
    ++pass;
    again = true;
  }
  if (outcome.result == LogReadResult::Cancelled) records.resize(std::min(records.size(), trusted));
  const std::optional<std::int32_t> after = link.SelectionAfterRecord(*selection);
  if (!after && link.lastReplyDoubted() && !records.empty()) records.pop_back();
  if (after && *after != *selection) {
    restarted();
    return outcome;
  }
  if (!after) {
    link.reporter().Warn(
        FormatC("記録 %d 件を読み込みましたが、装置が最後の確認に応答しません。", static_cast<int>(records.size())));
    failed("装置が最後の確認に応答しません");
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
