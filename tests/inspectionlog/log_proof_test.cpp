// A log read proves its log: after the last record it asks the count again and reads record 0 again.
// A read position acknowledged and not taken, a log cleared, refilled or grown while it is read, a
// count reply with a changed byte: the read is made again from the first record and gives the device's
// log as it is then, or after three reads fails and keeps nothing. Bytes that come a moment after a
// reply that was taken cast doubt on that reply, wherever it came in the read.
#include <gtest/gtest.h>

#include <algorithm>

#include "inspectionlog/log_read.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "text/little_endian.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

constexpr int kRecords = 30;
constexpr std::int32_t kSelection = 7;  // a restart would show as model #01
// Requests of a full read, from 1: the selection, the count, the position 0, the records, then the
// proof (the count, the position 0, record 0) and the selection.
constexpr int kFirstRecord = 4;
constexpr int kProofCount = kFirstRecord + kRecords;
constexpr int kProofRecord = kProofCount + 2;

// The records the simulated device holds now.
std::vector<LogRecord> LogOf(const sim::SimDevice& device) {
  std::vector<LogRecord> log;
  const std::span<const std::uint8_t> images = device.logImages();
  for (std::size_t at = 0; at + kLogRecordBytes <= images.size(); at += kLogRecordBytes) {
    log.push_back(DecodeLogRecord(images.subspan(at).first<kLogRecordBytes>()));
  }
  return log;
}

std::vector<std::uint8_t> BytesOf(std::span<const LogRecord> records) {
  std::vector<std::uint8_t> bytes;
  for (const LogRecord& record : records) {
    const LogRecordBytes encoded = EncodeLogRecord(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

// A line on which bytes come a moment after the reply to request `tailAfter` (from 1) was taken whole:
// after the transaction looked behind the reply, before the next request goes out.
class LateTail : public Transport {
 public:
  LateTail(std::unique_ptr<Transport> inner, int tailAfter) : inner_(std::move(inner)), tailAfter_(tailAfter) {}
  PortStatus WriteAll(std::span<const std::uint8_t> bytes) override {
    ++requests_;
    discards_ = 0;
    return inner_->WriteAll(bytes);
  }
  Received ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
    return inner_->ReadExactly(buffer, timeout);
  }
  // The first look after the request is the transaction's behind its reply; the next is the one before
  // the next request.
  std::size_t DiscardInput() override {
    const std::size_t dropped = inner_->DiscardInput();
    return dropped + (requests_ == tailAfter_ && ++discards_ == 2 ? 3 : 0);
  }

 private:
  std::unique_ptr<Transport> inner_;
  int tailAfter_;
  int requests_ = 0;
  int discards_ = 0;
};

struct Rig {
  explicit Rig(const std::string& fault = {}, std::int32_t position = 0, int tailAfter = 0) {
    device.SetLog(sim::GenerateLog(sim::DefaultModels(), kRecords, 21));
    device.SetSelectedModel(kSelection);
    device.SetLogReadPosition(position);
    if (!fault.empty()) device.SetFault(*sim::ParseSimFault(fault));
    auto memory = std::make_unique<MemoryTransport>([this](std::span<const std::uint8_t> request) {
      std::vector<std::uint8_t> reply;
      device.Feed(request, reply);
      return reply;
    });
    transport = memory.get();
    link.Attach(std::make_unique<LateTail>(std::move(memory), tailAfter), "memory");
  }
  RecordingReporter reporter;
  DeviceLink link{reporter};
  sim::SimDevice device;
  MemoryTransport* transport = nullptr;
};

// Each fault strikes one request; the read after it is proven, and gives the device's log as it is now.
TEST(LogReadProof, AReadThatIsNotProvenIsMadeAgainAndGivesTheLogAsItIsThen) {
  struct Case {
    const char* what;
    const char* fault;
    std::int32_t position;  // where the device's read position stood before the read
    const char* how;
  };
  const Case cases[] = {
      {"position 0 acknowledged and not taken, the position at 12", "forget=86:1", 12,
       "すべての記録を読み込み（読み込みの後の最初の記録が違ったので、2 回目）"},
      {"the proof's position 0 acknowledged and not taken", "forget=86:2", 0,
       "すべての記録を読み込み（読み込みの後の最初の記録が違ったので、2 回目）"},
      {"cleared at record 10", "clear-log=14", 0,
       "すべての記録を読み込み（記録の件数が読み込みの前と後で違ったので、2 回目）"},
      {"refilled with as many other records at record 10", "refill-log=14:30", 0,
       "すべての記録を読み込み（読み込みの後の最初の記録が違ったので、2 回目）"},
      {"two records added at record 10", "add-log=14:2", 0,
       "すべての記録を読み込み（記録の件数が読み込みの前と後で違ったので、2 回目）"},
      {"refilled between the proof's count and its record", "refill-log=35:30", 0,
       "すべての記録を読み込み（読み込みの後の最初の記録が違ったので、2 回目）"},
      // 30 with its top byte changed is above what the device holds: the count is asked again.
      {"the count's top byte changed", "count-byte=2:3", 0,
       "すべての記録を読み込み（記録の件数 1509949470 がもう一度聞くと 30 だったので、2 回目）"},
      // 30 ^ 0x5A = 68: 38 records of zeros after the log's end, then a count of 30.
      {"the count's low byte changed", "count-byte=2:0", 0,
       "すべての記録を読み込み（記録の件数が読み込みの前と後で違ったので、2 回目）"},
      // The proof says 68: a read of 68, proven wrong by a count of 30, then one of 30.
      {"the proof's count changed", "count-byte=34:0", 0,
       "すべての記録を読み込み（記録の件数が読み込みの前と後で違ったので、3 回目）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.fault, c.position);
    const std::vector<LogRecord> before = LogOf(rig.device);
    std::vector<LogRecord> records;
    const LogReadOutcome outcome = ReadDeviceLog(rig.link, records);
    EXPECT_EQ(outcome.result, LogReadResult::Done);
    EXPECT_EQ(outcome.how, c.how);
    EXPECT_EQ(records, LogOf(rig.device));
    EXPECT_EQ(outcome.deviceCount, static_cast<int>(records.size()));
    EXPECT_TRUE(rig.reporter.messages.empty());
    if (std::string(c.fault).starts_with("forget") || std::string(c.fault).starts_with("count")) {
      EXPECT_EQ(records, before) << "the device's log never changed";
    }
  }
}

// A device whose log changes in every read, or that never takes the read position (its log longer than
// the count it gives, so that it never runs out of records): three reads, none proven, and nothing is
// kept.
TEST(LogReadProof, ThreeReadsThatAreNotProvenFailAndKeepNothing) {
  const std::string again = "読み込んだ記録は使えません。もう一度読み込んでください。";
  struct Case {
    const char* what;
    bool dropsPositions;  // every position acknowledged and dropped
    bool grows;           // a record added as each read ends
    std::string message;
  };
  const Case cases[] = {
      {"positions never taken", true, false,
       "装置の記録が読み込み中に変わったか、装置が読み出し位置 0 を受け付けませんでした。" + again},
      {"a record added in every read", false, true, "装置の記録が読み込み中に変わりました。" + again},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingReporter reporter;
    DeviceLink link(reporter);
    sim::SimDevice device;
    device.SetLog(sim::GenerateLog(sim::DefaultModels(), c.dropsPositions ? 4 * kRecords : kRecords, 21));
    if (c.dropsPositions) device.SetLogCountAnswer(kRecords);
    device.SetLogReadPosition(5);
    link.Attach(std::make_unique<MemoryTransport>([&](std::span<const std::uint8_t> request) {
                  if (c.dropsPositions && request[0] == 0x86) return Bytes({0, 0});
                  std::vector<std::uint8_t> reply;
                  device.Feed(request, reply);
                  return reply;
                }),
                "memory");
    std::vector<LogRecord> records(2);
    const LogReadOutcome outcome = ReadDeviceLog(link, records, [&](int read, int total) {
      if (c.grows && read == total) device.AppendLog(sim::GenerateLog(sim::DefaultModels(), 1, 100 + read));
      return true;
    });
    EXPECT_EQ(outcome.result, LogReadResult::Failed);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(reporter.messages, std::vector<std::string>{c.message});
  }
}

// A device that acknowledges every read position and takes none, and sends zero bytes past its log's
// end: wherever its position stood, a read ends with zero bytes as its first record and as record 0
// read again. Three reads, none proven, nothing kept, one message; never a log of empty records.
TEST(LogReadProof, ZeroBytesFromADeviceThatKeepsItsPositionAreNoRecords) {
  const struct {
    const char* what;
    std::int32_t position;
  } cases[] = {
      {"left at the log's end by an earlier read", kRecords},
      {"at the first record: the first read is the log, the next two are past its end", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig("keep-position", c.position);
    std::vector<LogRecord> records(2);
    const LogReadOutcome outcome = ReadDeviceLog(rig.link, records);
    EXPECT_EQ(outcome.result, LogReadResult::Failed);
    EXPECT_EQ(outcome.how, "すべての記録を読み込み: 最初の記録が 0 だけの 700 バイトです");
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(
        rig.reporter.messages,
        std::vector<std::string>{"装置が読み出し位置 0 から記録を送りませんでした（0 だけの 700 バイトが届きました）。"
                                 "読み込んだ記録は使えません。"});
    // The selection and the count, then three reads of the position, the records and the proof.
    EXPECT_EQ(rig.transport->writes().size(), 2u + 3 * (1 + kRecords + 3));
  }
}

// A count above what the device holds is taken once it comes twice; one that never comes the same
// twice fails before a record is asked for, and the records held stay.
TEST(LogReadProof, ACountAboveTheDevicesLimitIsTakenOnlyWhenItComesTwice) {
  for (const bool steady : {true, false}) {
    SCOPED_TRACE(steady ? "the same count twice" : "another count each time");
    RecordingReporter reporter;
    DeviceLink link(reporter);
    std::int32_t counts = 0;
    int recordsAsked = 0;
    std::int32_t position = 0;
    link.Attach(std::make_unique<MemoryTransport>([&](std::span<const std::uint8_t> request) {
                  std::vector<std::uint8_t> reply;
                  if (request[0] == 0x04) AppendLE<std::int32_t>(reply, 0);
                  if (request[0] == 0x08) AppendLE<std::int32_t>(reply, 60000 + (steady ? 0 : counts++));
                  if (request[0] == 0x86) {
                    reply.assign(2, 0);
                    position = GetLE<std::int32_t>(request.data() + 4);
                  }
                  if (request[0] == 0x09) {
                    ++recordsAsked;
                    reply.assign(kLogRecordBytes, 0);
                    reply[2] = 4;  // a date, 1980/4/5, as every record has one
                    reply[4] = 5;
                    PutLE<std::int32_t>(reply.data() + 660, position++);
                  }
                  return reply;
                }),
                "memory");
    std::vector<LogRecord> records(2);
    const LogReadOutcome outcome = ReadDeviceLog(link, records);
    if (steady) {
      EXPECT_EQ(outcome.result, LogReadResult::Done);
      EXPECT_EQ(records.size(), static_cast<std::size_t>(kMaxLogRecords));
      EXPECT_EQ(recordsAsked, kMaxLogRecords + 1) << "and record 0 again";
      continue;
    }
    EXPECT_EQ(outcome.result, LogReadResult::Failed);
    EXPECT_EQ(recordsAsked, 0);
    EXPECT_EQ(records, std::vector<LogRecord>(2));
    EXPECT_EQ(counts, 4) << "the count, and three times again";
    EXPECT_EQ(reporter.messages,
              std::vector<std::string>{
                  "装置の記録が読み込み中に変わりました。読み込んだ記録は使えません。もう一度読み込んでください。"});
  }
}

// A read of the new records is proven the same way, against the earlier read's first record: a log
// replaced but for the two records that check the position is read in full.
TEST(LogReadProof, AReadOfTheNewRecordsIsProvenToo) {
  constexpr int kEarlier = 20;
  const std::vector<LogRecord> log = sim::GenerateLog(sim::DefaultModels(), kRecords, 21);
  const std::vector<std::uint8_t> earlierBytes = BytesOf(std::span(log).first(kEarlier));
  const EarlierRead earlier{earlierBytes, {}};
  std::vector<LogRecord> replaced = sim::GenerateLog(sim::DefaultModels(), kRecords, 22);
  replaced[kEarlier - 2] = log[kEarlier - 2];
  replaced[kEarlier - 1] = log[kEarlier - 1];
  struct Case {
    const char* what;
    std::vector<LogRecord> deviceLog;
    const char* fault;
    LogReadKind kind;
    std::vector<int> commands;
  };
  const std::vector<int> incremental = {0x04, 0x08, 0x86, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09,
                                        0x09, 0x09, 0x09, 0x09, 0x09, 0x08, 0x86, 0x09, 0x04};
  const Case cases[] = {
      {"the log as the earlier read left it, and ten new records", log, "", LogReadKind::Incremental, incremental},
      {"replaced but for the two records that check the position", replaced, "", LogReadKind::Full, {}},
      {"refilled at the first new record", log, "refill-log=8:30", LogReadKind::Full, {}},
      {"two records added at the first new record", log, "add-log=8:2", LogReadKind::Full, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.fault);
    rig.device.SetLog(c.deviceLog);
    std::vector<LogRecord> records;
    const LogReadOutcome outcome = ReadDeviceLog(rig.link, records, {}, {}, earlier);
    EXPECT_EQ(outcome.result, LogReadResult::Done);
    EXPECT_EQ(outcome.kind, c.kind) << outcome.how;
    EXPECT_EQ(records, LogOf(rig.device));
    if (!c.commands.empty()) {
      EXPECT_EQ(CommandBytes(*rig.transport), c.commands);
    }
    EXPECT_TRUE(rig.reporter.messages.empty());
  }
}

// Bytes that come a moment after a reply that was taken: the request after it is not sent, and the
// reply before them, perhaps shifted, is not kept either. After the last record that is the proof's
// count; after the proof's record 0 it is the last question, and the read is no success; after a
// cancel, the last question comes right after the last record kept.
TEST(LogReadProof, ARecordWithBytesBehindItIsNotKept) {
  struct Case {
    const char* what;
    int tailAfter;
    int cancelAfter;  // records; 0: none
    std::size_t kept;
    std::string message;
  };
  const Case cases[] = {
      {"record 6", kFirstRecord + 5, 0, 5, "記録 30 件のうち 5 件を読み込みました。装置からの応答が途切れました。"},
      {"the last record", kProofCount - 1, 0, 29, "記録 29 件を読み込みましたが、装置が最後の確認に応答しません。"},
      {"the proof's record 0", kProofRecord, 0, 30, "記録 30 件を読み込みましたが、装置が最後の確認に応答しません。"},
      {"the last record before a cancel", kFirstRecord + 9, 10, 9,
       "記録 9 件を読み込みましたが、装置が最後の確認に応答しません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig({}, 0, c.tailAfter);
    std::vector<LogRecord> records;
    const LogReadOutcome outcome =
        ReadDeviceLog(rig.link, records, [&](int read, int) { return c.cancelAfter == 0 || read < c.cancelAfter; });
    EXPECT_EQ(outcome.result, LogReadResult::Failed);
    const std::vector<LogRecord> log = LogOf(rig.device);
    EXPECT_EQ(records, std::vector<LogRecord>(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(c.kept)));
    EXPECT_EQ(rig.reporter.messages, std::vector<std::string>{c.message});
  }
}

// A device with exactly one record fewer than the earlier read cannot continue it: the read is the full
// one at once, and no position but 0 is sent.
TEST(LogReadProof, ADeviceWithOneRecordFewerThanTheEarlierReadIsReadInFull) {
  const std::vector<LogRecord> log = sim::GenerateLog(sim::DefaultModels(), kRecords, 21);
  const std::vector<std::uint8_t> earlierBytes = BytesOf(log);
  Rig rig;
  rig.device.SetLog(std::span(log).first(kRecords - 1));
  std::vector<LogRecord> records;
  const LogReadOutcome outcome = ReadDeviceLog(rig.link, records, {}, {}, {earlierBytes, {}});
  EXPECT_EQ(outcome.result, LogReadResult::Done);
  EXPECT_EQ(outcome.kind, LogReadKind::Full);
  EXPECT_EQ(outcome.how, "すべての記録を読み込み（装置の記録が前回の 30 件より少なくなっています）");
  EXPECT_EQ(records, std::vector<LogRecord>(log.begin(), log.end() - 1));
  for (const auto& request : rig.transport->writes()) {
    if (request[0] == 0x86) {
      EXPECT_EQ(request, Bytes({0x86, 0, 4, 0, 0, 0, 0, 0}));
    }
  }
}

}  // namespace
}  // namespace vordane::test
