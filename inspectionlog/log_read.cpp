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

// How often the log is read at most: a read is made again from the first record when its first record
// came round again (a restart) or when it could not be proven (the log changed meanwhile).
constexpr int kMostReads = 3;

// What the questions after a read's last record found.
enum class Proof {
  Proven,              // the count the read began with, and the first record it kept
  CountChanged,        // the log holds another number of records now
  FirstRecordChanged,  // record 0 is not the first record the read kept
  NoFirstRecord,       // record 0 came as zero bytes both times: what a device sends where it has no record
  Unanswered,          // the device did not answer one of them
};

// After a read's last record: the count again and, when the read kept a first record, record 0 again.
// An acknowledgement is no proof: a device that did not take a read position, or whose log was
// cleared, refilled or grew meanwhile, gives another count or another first record. Record 0 read
// again shows the position only when it is a record: a device that keeps its position and is past its
// log's end sends zero bytes for every read, the read's own first record and record 0 again alike,
// and no inspection leaves a record of zero bytes (no date, no model). `count` becomes the count the
// device gave now.
Proof ProveRead(DeviceLink& link, std::int32_t& count, const LogRecordBytes* first) {
  link.TraceEvent(first ? "proving the log read: the record count again, then record 0 again"
                        : "proving the log read: the record count again");
  const std::optional<std::int32_t> now = link.GetLogCount();
  if (!now) return Proof::Unanswered;
  const bool same = *now == count;
  count = *now;
  if (!same) return Proof::CountChanged;
  if (!first) return Proof::Proven;
  if (!link.SetLogReadIndex(0)) return Proof::Unanswered;
  LogRecordBytes bytes{};
  if (!link.ReadLogRecord(bytes)) return Proof::Unanswered;
  if (bytes != *first) return Proof::FirstRecordChanged;
  return std::ranges::all_of(bytes, [](std::uint8_t byte) { return byte == 0; }) ? Proof::NoFirstRecord : Proof::Proven;
}

// The trace's line for a read that is not proven.
std::string NotProvenTrace(Proof proof, std::int32_t began, std::int32_t count) {
  switch (proof) {
    case Proof::CountChanged:
      return FormatC("the log read is not proven: %d records at its start, %d now", began, count);
    case Proof::NoFirstRecord:
      return "the log read is not proven: record 0 is zero bytes, as where the device has no record";
    default:
      return "the log read is not proven: record 0 is not the first record read";
  }
}

// A count above what the device holds, asked for again.
std::optional<std::int32_t> ConfirmCount(DeviceLink& link, std::int32_t count) {
  link.TraceEvent(FormatC("a record count of %d is above the device's %d: asked again", count, kMaxLogRecords));
  return link.GetLogCount();
}

constexpr const char* kCountUnsettled = "記録の件数が聞くたびに違います";

// For a proof that failed: why the read is made again (before "ので"), what a read that cannot be made
// again says on the status line, and in its message.
struct NotProvenTexts {
  const char* againWhy;
  const char* changedWhy;
  const char* message;
};
NotProvenTexts TextsOf(Proof proof) {
  switch (proof) {
    case Proof::CountChanged:
      return {"記録の件数が読み込みの前と後で違った", "記録の件数が読み込みの前と後で違います",
              "装置の記録が読み込み中に変わりました。読み込んだ記録は使えません。もう一度読み込んでください。"};
    case Proof::NoFirstRecord:
      return {"最初の記録が 0 だけの 700 バイトだった", "最初の記録が 0 だけの 700 バイトです",
              "装置が読み出し位置 0 から記録を送りませんでした（0 だけの 700 バイトが届きました）。"
              "読み込んだ記録は使えません。"};
    default:
      return {"読み込みの後の最初の記録が違った", "読み込みの後の最初の記録が違います",
              "装置の記録が読み込み中に変わったか、装置が読み出し位置 0 を受け付けませんでした。"
              "読み込んだ記録は使えません。もう一度読み込んでください。"};
  }
}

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
  std::optional<std::int32_t> counted = link.GetLogCount();
  if (!counted) {
    link.reporter().Warn("装置から記録の件数を読めませんでした。");
    outcome.result = LogReadResult::Failed;
    return outcome;
  }
  std::int32_t count = *counted;
  // The read being made (from 1), and why it is made again.
  int pass = 1;
  std::string againWhy;
  // A count above what the device holds is taken only once it is given twice: one changed byte in its
  // reply would have tens of thousands of records asked for that are not there. A count that changes
  // counts as a read that failed its proof.
  while (count > kMaxLogRecords) {
    const std::int32_t before = count;
    counted = ConfirmCount(link, count);
    if (!counted) {
      link.reporter().Warn("装置から記録の件数を読めませんでした。");
      outcome.result = LogReadResult::Failed;
      return outcome;
    }
    count = *counted;
    if (count == before) break;
    if (pass == kMostReads) {
      link.reporter().Warn(TextsOf(Proof::CountChanged).message);
      outcome.how = "すべての記録を読み込み: " + std::string(kCountUnsettled);
      outcome.result = LogReadResult::Failed;
      return outcome;
    }
    ++pass;
    againWhy = FormatC("記録の件数 %d がもう一度聞くと %d だった", before, count);
  }
  outcome.deviceCount = std::max(count, 0);
  int total = std::min(outcome.deviceCount, kMaxLogRecords);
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
  // Records that may hold a restart anywhere in them, or that come from a log that changed: none is kept.
  const auto unusable = [&](const char* message, const std::string& what) {
    records.clear();
    link.reporter().Warn(message);
    failed(what);
  };
  const auto restarted = [&] {
    unusable("装置が再起動した可能性があります。読み込んだ記録は使えません。もう一度読み込んでください。",
             "装置が再起動した可能性があります");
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
  // for, so a device that takes every position as 0 is read right too. Every read is then proven.
  std::vector<std::vector<std::uint8_t>> earlierPasses;
  int firstAgainAt = 0;
  int askedEarlier = 0;  // records asked for in the reads before this one, for the progress
  LogRecordBytes first{};
  // Whether the last reply was that of a record kept: bytes behind it may have been its own tail.
  bool lastWasRecord = false;
  const auto dropDoubtedRecord = [&] {
    if (lastWasRecord && link.lastStatus() == PortStatus::LateBytes && !records.empty()) records.pop_back();
  };
  for (bool again = true; again;) {
    again = false;
    bool trustedSoFar = true;
    std::vector<bool> agreesSoFar(earlierPasses.size(), true);
    lastWasRecord = false;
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
      if (!againWhy.empty()) {
        outcome.how = FormatC("すべての記録を読み込み（%sので、%d 回目）", againWhy.c_str(), pass);
        link.TraceEvent(FormatC("full log read again (read %d)", pass));
      } else if (pass > 1) {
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
    const int toAsk = askedEarlier + total - start + asked;
    for (int i = start; outcome.result == LogReadResult::Done && i < total; ++i) {
      LogRecordBytes bytes{};
      if (!link.ReadLogRecord(bytes)) {
        // Bytes after the record before may have been its own tail: that record is not kept either.
        dropDoubtedRecord();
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
      lastWasRecord = true;
      if (trustedSoFar) trusted = records.size();
      if (progress && !progress(askedEarlier + i - start + 1 + asked, toAsk)) outcome.result = LogReadResult::Cancelled;
    }
    if (again || outcome.result != LogReadResult::Done) continue;
    askedEarlier = toAsk;
    // The read's first record: the earlier read's for a read of the new records, whose check records
    // showed the position; none for an empty log.
    LogRecordBytes earlierFirst{};
    if (start > 0) std::copy_n(earlier.records.begin(), kLogRecordBytes, earlierFirst.begin());
    const LogRecordBytes* keptFirst = total == 0 ? nullptr : start > 0 ? &earlierFirst : &first;
    const std::int32_t began = count;
    const Proof proof = ProveRead(link, count, keptFirst);
    if (proof == Proof::Unanswered) {
      dropDoubtedRecord();
      records.resize(std::min(records.size(), trusted));
      link.reporter().Warn(
          FormatC("記録 %d 件を読み込みましたが、装置が最後の確認に応答しません。", static_cast<int>(records.size())));
      failed("装置が最後の確認に応答しません");
      return outcome;
    }
    lastWasRecord = false;
    if (proof != Proof::Proven) {
      // Nothing of a log that changed is kept; the next read begins with the count given now.
      link.TraceEvent(NotProvenTrace(proof, began, count));
      records.clear();
      trusted = 0;
      earlierPasses.clear();
      if (pass == kMostReads) {
        unusable(TextsOf(proof).message, TextsOf(proof).changedWhy);
        return outcome;
      }
      // Above what the device holds, the count is taken only when it is given again.
      if (count > kMaxLogRecords && ConfirmCount(link, count) != std::optional<std::int32_t>(count)) {
        unusable(TextsOf(Proof::CountChanged).message, kCountUnsettled);
        return outcome;
      }
      outcome.deviceCount = std::max(count, 0);
      total = std::min(outcome.deviceCount, kMaxLogRecords);
      againWhy = TextsOf(proof).againWhy;
      start = 0;
      asked = 0;
      ++pass;
      again = true;
      continue;
    }
    if (start > 0 || trustedSoFar || std::ranges::find(agreesSoFar, true) != agreesSoFar.end()) continue;
    // The first record came round again and no earlier read sent the same records.
    if (pass == kMostReads) {
      restarted();
      return outcome;
    }
    std::vector<std::uint8_t>& passBytes = earlierPasses.emplace_back(records.size() * kLogRecordBytes);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const LogRecordBytes encoded = EncodeLogRecord(records[i]);
      std::copy(encoded.begin(), encoded.end(), passBytes.begin() + static_cast<std::ptrdiff_t>(i * kLogRecordBytes));
    }
    againWhy.clear();
    ++pass;
    again = true;
  }
  if (outcome.result == LogReadResult::Cancelled) records.resize(std::min(records.size(), trusted));
  const std::optional<std::int32_t> after = link.SelectionAfterRecord(*selection);
  if (!after) dropDoubtedRecord();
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
