// The log core: the read sequence and its failures, the date list and filters, the viewer's lines and
// the log CSV file.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>
#include <optional>

#include "inspectionlog/log_csv.h"
#include "inspectionlog/log_filter.h"
#include "inspectionlog/log_read.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "text/little_endian.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

LogRecord Record(int year, int month, int day, std::int32_t modelIndex, std::int32_t result = 0) {
  LogRecord record;
  record.year = static_cast<std::int16_t>(year - 1980);
  record.month = static_cast<std::int16_t>(month);
  record.day = static_cast<std::int16_t>(day);
  record.hour = 9;
  record.minute = 5;
  record.second = 7;
  record.modelIndex = modelIndex;
  record.result = result;
  std::copy_n("LED", 3, record.modelName.begin());
  return record;
}

TEST(ReadDeviceLog, SequenceAndRecordsInDeviceOrder) {
  RecordingReporter reporter;
  DeviceLink link(reporter);
  sim::SimDevice device;
  const std::vector<LogRecord> log = sim::GenerateLog(sim::DefaultModels(), 30, 4);
  device.SetLog(log);
  MemoryTransport& transport = AttachSimulated(link, device);
  std::vector<LogRecord> records(3);  // an earlier read's records are replaced
  int lastProgress = 0;
  const LogReadOutcome outcome = ReadDeviceLog(link, records, [&](int read, int total) {
    EXPECT_EQ(total, 30);
    lastProgress = read;
    return true;
  });
  EXPECT_EQ(outcome.result, LogReadResult::Done);
  EXPECT_EQ(outcome.deviceCount, 30);
  EXPECT_EQ(records, log);
  EXPECT_EQ(lastProgress, 30);
  EXPECT_GE(records.capacity(), static_cast<std::size_t>(kMaxLogRecords));
  // The selected model before and after, to see a restart; after the last record the count and record 0
  // again, to prove that the records were the log's from its first.
  const auto& writes = transport.writes();
  ASSERT_EQ(writes.size(), 37u);
  EXPECT_EQ(writes[0], Bytes({0x04, 0, 4, 0}));
  EXPECT_EQ(writes[1], Bytes({0x08, 0, 4, 0}));
  EXPECT_EQ(writes[2], Bytes({0x86, 0, 4, 0, 0, 0, 0, 0}));
  for (std::size_t i = 3; i < 33; ++i) EXPECT_EQ(writes[i], Bytes({0x09, 0, 0xBC, 0x02}));
  EXPECT_EQ(writes[33], Bytes({0x08, 0, 4, 0}));
  EXPECT_EQ(writes[34], Bytes({0x86, 0, 4, 0, 0, 0, 0, 0}));
  EXPECT_EQ(writes[35], Bytes({0x09, 0, 0xBC, 0x02}));
  EXPECT_EQ(writes.back(), Bytes({0x04, 0, 4, 0}));
  EXPECT_TRUE(reporter.messages.empty());
}

TEST(ReadDeviceLog, EmptyLogAndCancel) {
  RecordingReporter reporter;
  DeviceLink link(reporter);
  sim::SimDevice device;
  device.SetLog(sim::GenerateLog(sim::DefaultModels(), 10, 1));
  AttachSimulated(link, device);
  std::vector<LogRecord> records;
  EXPECT_EQ(ReadDeviceLog(link, records, [](int read, int) { return read < 4; }).result, LogReadResult::Cancelled);
  EXPECT_EQ(records.size(), 4u);
  device.SetLog({});
  EXPECT_EQ(ReadDeviceLog(link, records).result, LogReadResult::Done);
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(reporter.messages.empty());
}

// A count below zero is a device that says its log is empty: the records of an earlier read go, as they
// do for a count of 0, and no record is asked for.
TEST(ReadDeviceLog, OverAPseudoTerminalACountBelowZeroIsAnEmptyLog) {
  const std::vector<LogRecord> held = sim::GenerateLog(sim::DefaultModels(), 3, 5);
  for (const std::int32_t count : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(count);
    sim::SimDevice device;
    device.SetLog(sim::GenerateLog(sim::DefaultModels(), 4, 1));
    device.SetLogCountAnswer(count);
    const auto simulator = sim::PtySimulator::Start(std::move(device));
    ASSERT_TRUE(simulator);
    RecordingReporter reporter;
    DeviceLink link(reporter);
    AttachPty(link, *simulator);
    std::vector<LogRecord> records = held;
    bool replaced = false;
    const LogReadOutcome outcome = ReadDeviceLog(link, records, {}, [&] { replaced = true; });
    EXPECT_EQ(outcome.result, LogReadResult::Done);
    EXPECT_EQ(outcome.deviceCount, 0);
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(replaced);
    EXPECT_TRUE(reporter.messages.empty());
    EXPECT_EQ(simulator->WithDevice([](sim::SimDevice& d) { return d.logReadPosition(); }), 0);
  }
}

TEST(ReadDeviceLog, CountAboveTheStoreReadsTheFirst50000AndSaysSo) {
  RecordingReporter reporter;
  DeviceLink link(reporter);
  int recordQueries = 0;
  link.Attach(std::make_unique<MemoryTransport>([&](std::span<const std::uint8_t> request) {
                std::vector<std::uint8_t> reply;
                if (request[0] == 0x04) AppendLE<std::int32_t>(reply, 0);
                if (request[0] == 0x08) AppendLE<std::int32_t>(reply, 60000);
                if (request[0] == 0x86) {
                  reply.assign(2, 0);
                  recordQueries = GetLE<std::int32_t>(request.data() + 4);
                }
                if (request[0] == 0x09) {
                  reply.assign(kLogRecordBytes, 0);
                  reply[2] = 4;  // a date, 1980/4/5, as every record has one
                  reply[4] = 5;
                  PutLE<std::int32_t>(reply.data() + 660, recordQueries++);
                }
                return reply;
              }),
              "memory");
  std::vector<LogRecord> records;
  const LogReadOutcome outcome = ReadDeviceLog(link, records);
  EXPECT_EQ(outcome.result, LogReadResult::Done);
  EXPECT_EQ(outcome.deviceCount, 60000);
  ASSERT_EQ(records.size(), 50000u);
  EXPECT_EQ(records.back().no, 49999);
  ASSERT_EQ(reporter.messages.size(), 1u);
  EXPECT_NE(reporter.messages[0].find("60000"), std::string::npos);
}

TEST(ReadDeviceLog, ReadThatBringsNoRecordLeavesTheRecordsHeldWithOneMessage) {
  struct Case {
    const char* what;
    int answered;  // transactions the device answers: the selected model, the count, the read position, the records
    std::string message;
  };
  const Case cases[] = {
      {"selected model lost", 0, "装置が応答しません。記録を読み込めませんでした。"},
      {"count lost", 1, "装置から記録の件数を読めませんでした。"},
      {"read position lost", 2, "error SetUSBTool Rx"},
      {"first record lost", 3, "記録 3 件のうち 0 件を読み込みました。装置からの応答が途切れました。"},
  };
  const std::vector<LogRecord> held = sim::GenerateLog(sim::DefaultModels(), 5, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingReporter reporter;
    DeviceLink link(reporter);
    int transactions = 0;
    link.Attach(std::make_unique<MemoryTransport>([&](std::span<const std::uint8_t> request) {
                  std::vector<std::uint8_t> reply;
                  if (transactions++ >= c.answered) return reply;
                  if (request[0] == 0x04) AppendLE<std::int32_t>(reply, 0);
                  if (request[0] == 0x08) AppendLE<std::int32_t>(reply, 3);
                  if (request[0] == 0x86) reply.assign(2, 0);
                  return reply;
                }),
                "memory");
    std::vector<LogRecord> records = held;
    bool replaced = false;
    EXPECT_EQ(ReadDeviceLog(link, records, {}, [&] { replaced = true; }).result, LogReadResult::Failed);
    EXPECT_EQ(records, held);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(reporter.messages, std::vector<std::string>{c.message});
  }
}

// A device with model #01 selected that restarts after sending record 4 sends the first record again
// and shows nothing else; a log whose record 4 really is the first one again sends it the same way.
// Either way the log is read once more from the first record, and taken when that read has no first
// record again or sends what the first read sent. Only position 0 is asked for, so a device that takes
// every position as 0, or answers only that one, is read right too.
TEST(ReadDeviceLog, TheFirstRecordComingRoundAgainMakesItReadAgainFromTheFirst) {
  std::vector<LogRecord> repeating = sim::GenerateLog(sim::DefaultModels(), 8, 6);
  repeating[4] = repeating[0];
  // Each read proven: the count, the position 0 and record 0 again after its last record.
  const std::vector<int> twoReads = {0x04, 0x08, 0x86, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x08, 0x86, 0x09,
                                     0x86, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x08, 0x86, 0x09, 0x04};
  struct Case {
    const char* what;
    std::vector<LogRecord> log;
    std::optional<sim::SimFault> fault;
    sim::LogIndexMode mode;
  };
  const Case cases[] = {
      {"restart", sim::GenerateLog(sim::DefaultModels(), 8, 6), sim::SimFault{sim::SimFault::Kind::Reset, 3 + 4},
       sim::LogIndexMode::Honour},
      {"real repeat", repeating, std::nullopt, sim::LogIndexMode::Honour},
      {"restart, every position taken as 0", sim::GenerateLog(sim::DefaultModels(), 8, 6),
       sim::SimFault{sim::SimFault::Kind::Reset, 3 + 4}, sim::LogIndexMode::Ignore},
      {"real repeat, every position taken as 0", repeating, std::nullopt, sim::LogIndexMode::Ignore},
      {"real repeat, positions other than 0 unanswered", repeating, std::nullopt, sim::LogIndexMode::Refuse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingReporter reporter;
    DeviceLink link(reporter);
    sim::SimDevice device;
    device.SetLog(c.log);
    device.SetLogIndexMode(c.mode);
    if (c.fault) device.SetFault(*c.fault);
    MemoryTransport& transport = AttachSimulated(link, device);
    std::vector<LogRecord> records;
    int lastRead = 0;
    int lastTotal = 0;
    const LogReadOutcome outcome = ReadDeviceLog(link, records, [&](int read, int total) {
      lastRead = read;
      lastTotal = total;
      return true;
    });
    EXPECT_EQ(outcome.result, LogReadResult::Done);
    EXPECT_EQ(records, c.log);
    EXPECT_EQ(CommandBytes(transport), twoReads);
    EXPECT_EQ(transport.writes()[12], Bytes({0x86, 0, 4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lastRead, 16);
    EXPECT_EQ(lastTotal, 16);
    EXPECT_EQ(outcome.how, "すべての記録を読み込み（最初の記録が位置 4 にもう一度来たので、2 回目）");
    EXPECT_TRUE(reporter.messages.empty());
  }
}

// A device with model #01 selected and `log`, attached in memory, for the cases of restarts.
struct LogRig {
  explicit LogRig(const std::vector<LogRecord>& log, sim::LogIndexMode mode = sim::LogIndexMode::Honour) {
    device.SetLog(log);
    device.SetLogIndexMode(mode);
    AttachSimulated(link, device);
  }
  RecordingReporter reporter;
  DeviceLink link{reporter};
  sim::SimDevice device;
};

// A device with model #01 selected restarts once or twice anywhere in the read, or restarts once and
// then falls silent, its log holding the first record again or not, taking positions or not. Whatever it
// does, a read that says it is done has exactly the device's log, and one that failed keeps only the
// device's first records. (Two restarts at the same record of two reads send the same records twice,
// just as a log holding them would: those pairs are left out.)
TEST(ReadDeviceLog, RestartsAnywhereGiveTheLogOrAFailureWithItsFirstRecords) {
  std::vector<LogRecord> plain = sim::GenerateLog(sim::DefaultModels(), 6, 9);
  std::vector<LogRecord> repeating = plain;
  repeating[3] = repeating[0];
  constexpr int kMostRecordsAsked = 3 * 6;
  int done = 0;
  int failedRuns = 0;
  for (const auto& log : {plain, repeating}) {
    for (const sim::LogIndexMode mode : {sim::LogIndexMode::Honour, sim::LogIndexMode::Ignore}) {
      for (int first = 1; first <= kMostRecordsAsked; ++first) {
        // `second` past the last record a read can ask for: one restart only.
        for (int second = first; second <= kMostRecordsAsked + 1; ++second) {
          for (const bool silence : {false, true}) {
            if (!silence && second != first && second <= kMostRecordsAsked && first % 6 == second % 6) continue;
            SCOPED_TRACE(testing::Message() << (&log == &plain ? "plain" : "repeating") << " mode "
                                            << static_cast<int>(mode) << " restarts after record " << first << ", "
                                            << (silence ? "falls silent" : "restarts") << " after " << second);
            LogRig rig(log, mode);
            std::vector<LogRecord> records;
            const LogReadOutcome outcome = ReadDeviceLog(rig.link, records, [&](int read, int) {
              if (read == first) rig.device.Reset();
              if (read == second && silence) rig.device.SetFault(sim::SimFault{sim::SimFault::Kind::Silent});
              if (read == second && !silence && second != first) rig.device.Reset();
              return true;
            });
            if (outcome.result == LogReadResult::Done) {
              ++done;
              EXPECT_EQ(records, log);
            } else {
              ++failedRuns;
              EXPECT_EQ(outcome.result, LogReadResult::Failed);
              ASSERT_LE(records.size(), log.size());
              EXPECT_TRUE(std::equal(records.begin(), records.end(), log.begin()));
            }
          }
        }
      }
    }
  }
  // Most such reads end with the log: a restart costs a read, not the result.
  EXPECT_GT(done, failedRuns);
}

// Two restarts at the same record of two reads make those reads agree, and then the device falls
// silent: what is kept is only what came before the first record came round again, never the reads'
// agreement, which holds the restart twice.
TEST(ReadDeviceLog, ReadsThatAgreeOnARestartAreNotKeptWhenTheReadBreaksOff) {
  const std::vector<LogRecord> log = sim::GenerateLog(sim::DefaultModels(), 6, 9);
  LogRig rig(log);
  std::vector<LogRecord> records;
  const LogReadOutcome outcome = ReadDeviceLog(rig.link, records, [&](int read, int) {
    if (read == 2 || read == 6 + 2) rig.device.Reset();
    if (read == 6 + 4) rig.device.SetFault(sim::SimFault{sim::SimFault::Kind::Silent});
    return true;
  });
  EXPECT_EQ(outcome.result, LogReadResult::Failed);
  EXPECT_EQ(records, std::vector<LogRecord>(log.begin(), log.begin() + 2));
}

// A device that restarts and loses its last records meanwhile: the count asked after the read has
// changed, so nothing of that read is kept, and the log is read again as it is now.
TEST(ReadDeviceLog, ACountThatChangedDuringTheReadMakesItReadAgainWithTheNewCount) {
  const std::vector<LogRecord> log = sim::GenerateLog(sim::DefaultModels(), 6, 9);
  LogRig rig(log);
  std::vector<LogRecord> records;
  const LogReadOutcome outcome = ReadDeviceLog(rig.link, records, [&](int read, int) {
    if (read == 2) {
      rig.device.SetLog(std::span(log).first(5));
      rig.device.Reset();
    }
    return true;
  });
  EXPECT_EQ(outcome.result, LogReadResult::Done);
  EXPECT_EQ(records, std::vector<LogRecord>(log.begin(), log.begin() + 5));
  EXPECT_EQ(outcome.deviceCount, 5);
  EXPECT_EQ(outcome.how, "すべての記録を読み込み（記録の件数が読み込みの前と後で違ったので、2 回目）");
  EXPECT_TRUE(rig.reporter.messages.empty());
}

// With another model selected, a restart anywhere in the read shows in the selection after it: the
// records read cannot be told from those of a log read again from its start, and none is kept.
TEST(ReadDeviceLog, ARestartSeenInTheSelectionKeepsNoRecord) {
  const std::vector<LogRecord> log = sim::GenerateLog(sim::DefaultModels(), 8, 6);
  for (int after = 0; after <= 3 + 8; ++after) {
    SCOPED_TRACE(after);
    RecordingReporter reporter;
    DeviceLink link(reporter);
    sim::SimDevice device;
    device.SetLog(log);
    device.SetSelectedModel(7);
    device.SetFault(sim::SimFault{sim::SimFault::Kind::Reset, after});
    AttachSimulated(link, device);
    std::vector<LogRecord> records;
    const LogReadResult result = ReadDeviceLog(link, records).result;
    if (after == 0) {  // before the selection was read: the device had model #01 selected all along
      EXPECT_EQ(result, LogReadResult::Done);
      EXPECT_EQ(records, log);
      continue;
    }
    EXPECT_EQ(result, LogReadResult::Failed);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(reporter.messages,
              std::vector<std::string>{"装置が再起動した可能性があります。読み込んだ記録は使えません。"
                                       "もう一度読み込んでください。"});
  }
}

TEST(ReadDeviceLog, OverAPseudoTerminalAFailingDeviceKeepsTheRecordsRead) {
  sim::SimDevice device;
  device.SetLog(sim::GenerateLog(sim::DefaultModels(), 40, 2));
  device.SetFault(*sim::ParseSimFault("drop-after=13"));  // 0x04, 0x08, 0x86 and ten records
  const auto simulator = sim::PtySimulator::Start(std::move(device));
  ASSERT_TRUE(simulator);
  RecordingReporter reporter;
  DeviceLink link(reporter);
  AttachPty(link, *simulator);
  std::vector<LogRecord> records;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadDeviceLog(link, records).result, LogReadResult::Failed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(records.size(), 10u);
  EXPECT_EQ(records.back().no, 9);
  EXPECT_EQ(reporter.messages,
            std::vector<std::string>{"記録 40 件のうち 10 件を読み込みました。装置からの応答が途切れました。"});
}

// Junk behind a reply may be the tail of a reply that junk before it pushed back: nothing is taken.
TEST(ReadDeviceLog, OverAPseudoTerminalJunkAfterEveryReplyIsNeverTaken) {
  sim::SimDevice device;
  const std::vector<LogRecord> log = sim::GenerateLog(sim::DefaultModels(), 200, 3);
  device.SetLog(log);
  device.SetFault(*sim::ParseSimFault("extra-bytes"));
  const auto simulator = sim::PtySimulator::Start(std::move(device));
  ASSERT_TRUE(simulator);
  RecordingReporter reporter;
  DeviceLink link(reporter);
  AttachPty(link, *simulator);
  std::vector<LogRecord> records(2);
  EXPECT_EQ(ReadDeviceLog(link, records).result, LogReadResult::Failed);
  EXPECT_EQ(records, std::vector<LogRecord>(2)) << "the records held stay";
}

TEST(LogDates, FirstAppearanceOrderAndTheLimit) {
  std::vector<LogRecord> records;
  for (int d = 0; d < 400; ++d) {
    records.push_back(Record(2023 + d / 336, 1 + d / 28 % 12, 1 + d % 28, 0));
    records.push_back(Record(2023, 1, 1, 0));  // a repeat of the first date
  }
  const std::vector<LogDate> dates = CollectLogDates(records);
  ASSERT_EQ(dates.size(), 356u);
  EXPECT_EQ(dates[0], DateOf(records[0]));
  EXPECT_EQ(dates[1], DateOf(records[2]));
  EXPECT_EQ(dates[355], DateOf(records[710]));
  EXPECT_EQ(LogDateText(dates[0]), "2023/ 1/ 1");
}

TEST(LogFilters, ModelAndDateSelectionsAsTheCombosGiveThem) {
  const std::vector<LogRecord> records = {Record(2023, 4, 3, 2), Record(2023, 4, 3, 0), Record(2023, 4, 4, 2),
                                          Record(2023, 4, 4, 25)};
  const std::vector<LogDate> dates = CollectLogDates(records);
  const int modelItems = 21;  // 20 models and "全機種"
  const int dateItems = static_cast<int>(dates.size()) + 1;
  struct Case {
    const char* name;
    int model, date, dateCount;
    std::vector<int> rows;
  };
  const std::vector<Case> cases = {
      {"all", 20, 2, dateItems, {0, 1, 2, 3}},
      {"third model", 2, 2, dateItems, {0, 2}},
      {"third model on the second date", 2, 1, dateItems, {2}},
      {"first date", 20, 0, dateItems, {0, 1}},
      {"empty date combo", 20, -1, 0, {0, 1, 2, 3}},
      {"no date selected", 20, -1, dateItems, {}},
      {"model 25 only under all", 19, 2, dateItems, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LogFilter filter = FilterFromSelections(c.model, modelItems, c.date, c.dateCount, dates);
    EXPECT_EQ(FilterLog(records, filter), c.rows);
  }
}

TEST(LogLines, RecordListLineAndStepLines) {
  const std::vector<std::pair<std::int32_t, std::string>> results = {{0, "2023/ 4/ 3  9: 5: 7 LED(3)OK"},
                                                                     {1, "2023/ 4/ 3  9: 5: 7 LED(3)NG"},
                                                                     {2, "2023/ 4/ 3  9: 5: 7 LED(3)--"},
                                                                     {3, "2023/ 4/ 3  9: 5: 7 LED(3)"}};
  for (const auto& [result, line] : results) EXPECT_EQ(LogListLine(Record(2023, 4, 3, 2, result)), line);
  LogRecord record = Record(2023, 12, 31, 0);
  record.hour = 17;
  record.minute = 45;
  record.second = 59;
  EXPECT_EQ(LogListLine(record), "2023/12/31 17:45:59 LED(1)OK");

  record.stepCount = 3;
  record.current[1] = 21.25f;
  record.currentLimit[1] = {18.0f, 22.0f};
  record.voltage[1] = 3.14f;
  record.voltageLimit[1] = {2.9f, 3.3f};
  record.current[2] = 123.46f;
  EXPECT_EQ(LogStepLines(record), (std::vector<std::string>{" 1:  21.2( 18.0- 22.0)   3.1( 2.90- 3.30)",
                                                            " 2: 123.5(  0.0-  0.0)   0.0( 0.00- 0.00)"}));
  for (const std::int32_t count : {0, 1}) {
    record.stepCount = count;
    EXPECT_TRUE(LogStepLines(record).empty());
  }
}

// A line's tip names a step as the editor's list does: entry 4 is "step 5". Entry 0 holds no step, and
// a step count past 20 reads no entry past 19.
TEST(LogLines, TipsNameTheStepAsTheEditorDoes) {
  LogRecord record = Record(2023, 4, 3, 0, 1);
  for (const std::size_t ng : {0u, 1u, 4u, 19u}) record.stepResult[ng] = 3;
  const struct {
    std::int32_t stepCount;
    std::string ngTip;
    std::vector<std::string> stepTips;
  } cases[] = {
      {0, "", {}},
      {1, "", {}},
      {2, "NG: step 2", {"step 2: NG"}},
      {5, "NG: step 2, step 5", {"step 2: NG", "step 3: OK", "step 4: OK", "step 5: NG"}},
      {4, "NG: step 2", {"step 2: NG", "step 3: OK", "step 4: OK"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stepCount);
    record.stepCount = c.stepCount;
    EXPECT_EQ(LogNgStepsTip(record), c.ngTip);
    EXPECT_EQ(LogStepTips(record), c.stepTips);
  }
  record.stepCount = 21;
  EXPECT_EQ(LogNgStepsTip(record), "NG: step 2, step 5, step 20");
  const std::vector<std::string> tips = LogStepTips(record);
  ASSERT_EQ(tips.size(), LogStepLines(record).size());  // one tip for each line
  EXPECT_EQ(tips.back(), "step 20: NG");
}

TEST(LogCsv, HeaderSizedByTheFirstListedRecordAndOneLinePerRow) {
  LogRecord measured = Record(2023, 4, 3, 0, 1);
  measured.no = 41;
  measured.count = 12;
  measured.sum = 345;
  measured.device = 1;
  measured.stepCount = 3;
  measured.stepMethod = {0, 1, 2};
  measured.stepResult = {0, 3, 11};
  measured.current[1] = 21.25f;
  measured.currentLimit[1] = {18.0f, 22.0f};
  measured.voltage[1] = 3.146f;
  measured.voltageLimit[1] = {2.9f, 3.3f};
  LogRecord check = Record(2023, 4, 4, 1, 0);
  check.stepCount = 2;
  check.stepMethod[1] = 2;
  LogRecord bare = Record(2023, 4, 5, 1, 2);
  bare.stepCount = 1;
  std::copy_n("A,\"B\"", 5, bare.modelName.begin());
  const std::vector<LogRecord> records = {measured, check, bare};

  const std::vector<int> rows = {0, 1, 2};
  EXPECT_EQ(LogCsvText(records, rows),
            "no,name,date,time,ok/ng code,state,count,sum,device,"
            "step ok/ng code,current, L, H, voltage, L, H,step ok/ng code,current, L, H, voltage, L, H,\r\n"
            "42,LED,2023/ 4/ 3, 9: 5: 7,01,NG,12,345,1,3,21.2,18.0,22.0,3.15,2.90,3.30,B, NG selected,,,,,,\r\n"
            "1,LED,2023/ 4/ 4, 9: 5: 7,00,OK,0,0,0,0, OK selected,,,,,,\r\n"
            "1,\"A,\"\"B\"\"\",2023/ 4/ 5, 9: 5: 7,02,NG,0,0,0,\r\n");
  const std::vector<int> filtered = {2, 1};
  EXPECT_EQ(LogCsvText(records, filtered).substr(0, 56), "no,name,date,time,ok/ng code,state,count,sum,device,\r\n1,");
}

TEST(LogCsv, SavesAndReportsAFileThatCannotBeWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::vector<LogRecord> records = {Record(2023, 4, 3, 0)};
  const std::vector<int> rows = {0};
  const QString path = dir.filePath(QStringLiteral("log.csv"));
  ASSERT_TRUE(SaveLogCsv(path, records, rows).ok);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), LogCsvText(records, rows));
  const FileOutcome failed = SaveLogCsv(dir.filePath(QStringLiteral("missing/log.csv")), records, rows);
  EXPECT_FALSE(failed.ok);
  EXPECT_FALSE(failed.message.isEmpty());
}

}  // namespace
}  // namespace vordane::test
