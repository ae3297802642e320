// The read of only the new records against the full read, over a pseudo-terminal, on both archive
// engines: for each way a device can treat the read position, and for a log that changed under the
// archive, the records, the CSV, the archive's rows and its last read must be exactly those that full
// reads give; the read made, its reason and the records asked for are checked too.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "archive/archive.h"
#include "inspectionlog/log_csv.h"
#include "inspectionlog/log_read.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "tests/archive/archive_engine_test.h"
#include "tests/device/device_test_support.h"

namespace vordane::test {
namespace {

using Engine = ArchiveUrl::Engine;
using sim::LogIndexMode;
using sim::SimDevice;

constexpr int kFirstRecords = 300;
constexpr int kProof = 3;  // after the last record: the count, the position 0 and record 0 again
const ArchivedDevice kDevice(QStringLiteral("DEVICE"), QStringLiteral("SN-7"));

std::vector<LogRecord> Generated(int count, std::uint32_t seed) {
  return sim::GenerateLog(sim::DefaultModels(), count, seed);
}

QByteArray CsvOf(const std::vector<LogRecord>& records) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("log.csv"));
  std::vector<int> rows(records.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
  EXPECT_TRUE(SaveLogCsv(path, records, rows).ok);
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The archive's rows as the device and the bytes of each, in a fixed order; and the device's last read.
struct ArchiveContents {
  std::vector<std::pair<QString, LogRecordBytes>> rows;
  QByteArray lastRead;
  friend bool operator==(const ArchiveContents&, const ArchiveContents&) = default;
};

ArchiveContents ContentsOf(const QString& url) {
  ArchiveContents contents;
  QString error;
  const std::unique_ptr<Archive> opened = Archive::Open(url, &error);
  EXPECT_TRUE(opened) << error.toStdString();
  if (!opened) return contents;
  Archive& archive = *opened;
  const auto rows = archive.Records({}, {}, 0);
  EXPECT_TRUE(rows) << archive.lastError().toStdString();
  for (const ArchivedRecord& row : rows.value_or(std::vector<ArchivedRecord>{})) {
    contents.rows.emplace_back(DeviceText(row.device), EncodeLogRecord(row.record));
  }
  std::sort(contents.rows.begin(), contents.rows.end());
  const auto read = archive.LastRead(kDevice);
  EXPECT_TRUE(read) << archive.lastError().toStdString();
  contents.lastRead = read.value_or(StoredRead{}).bytes;
  return contents;
}

// One read of the device as the log viewer and `vordanectl log` make it: the earlier read from the
// archive (unless `full`), the read, then the read stored.
struct Read {
  LogReadOutcome outcome;
  std::vector<LogRecord> records;
  int requests = 0;       // that the device received
  int progressTotal = 0;  // the number to read that the progress was last given
};

Read ReadAndStore(sim::PtySimulator& simulator, const QString& url, bool full, int cancelAfter = -1) {
  RecordingReporter reporter;
  DeviceLink link(reporter);
  AttachPty(link, simulator);
  QString why = QStringLiteral("full");
  const StoredRead stored = full ? StoredRead{} : LastReadOf(url, kDevice, &why);
  const EarlierRead earlier{
      {reinterpret_cast<const std::uint8_t*>(stored.bytes.constData()), static_cast<std::size_t>(stored.bytes.size())},
      why.toStdString()};
  Read read;
  const int before = simulator.WithDevice([](SimDevice& device) { return device.transactions(); });
  int calls = 0;
  read.outcome = ReadDeviceLog(
      link, read.records,
      [&](int, int total) {
        read.progressTotal = total;
        return ++calls != cancelAfter;
      },
      {}, earlier);
  read.requests = simulator.WithDevice([](SimDevice& device) { return device.transactions(); }) - before;
  QString error;
  const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
  EXPECT_TRUE(archive) << error.toStdString();
  // As the callers store it: a read that failed does not replace the device's last read.
  if (archive) {
    const StoreOutcome outcome = read.outcome.result == LogReadResult::Failed
                                     ? archive->Store(kDevice, read.records)
                                     : archive->StoreRead(kDevice, read.records);
    EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
  }
  return read;
}

struct Case {
  const char* name;
  LogIndexMode mode;
  std::function<void(SimDevice&)> change;  // what happens to the device's log after the first read
  LogReadKind kind;                        // the second read
  const char* why;                         // part of the second read's status; empty: none
  int requests;                            // of the second read
  std::vector<LogRecord> firstLog = Generated(kFirstRecords, 1);
};

// The first log with its last record once more at its end.
std::vector<LogRecord> LastRecordTwice() {
  std::vector<LogRecord> log = Generated(kFirstRecords - 1, 1);
  log.push_back(log.back());
  return log;
}

class IncrementalRead : public ArchiveEngineTest {
 protected:
  std::unique_ptr<ArchiveLocation> Another() const {
    QString skip;
    QString failure;
    std::unique_ptr<ArchiveLocation> location = ArchiveLocation::Make(GetParam(), &skip, &failure);
    EXPECT_TRUE(location) << failure.toStdString();
    return location;
  }
  // A device of the first records, read once into this test's archive and, when given, into `full` with
  // a full read: what the reads after it build on.
  std::unique_ptr<sim::PtySimulator> DeviceReadOnce(const ArchiveLocation* full = nullptr) const {
    SimDevice start;
    start.SetLog(Generated(kFirstRecords, 1));
    std::unique_ptr<sim::PtySimulator> simulator = sim::PtySimulator::Start(std::move(start));
    EXPECT_TRUE(simulator);
    if (!simulator) return nullptr;
    ReadAndStore(*simulator, location_->url(), false);
    if (full) ReadAndStore(*simulator, full->url(), true);
    return simulator;
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, IncrementalRead, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineLabel);

TEST_P(IncrementalRead, GivesExactlyWhatFullReadsGive) {
  const auto addTwenty = [](SimDevice& device) { device.AppendLog(Generated(20, 11)); };
  // The log cleared and refilled, its first record the same as the earlier read's last one.
  const auto refilledFromLast = [](int count) {
    return [count](SimDevice& device) {
      std::vector<LogRecord> log = Generated(count, 12);
      log.front() = Generated(kFirstRecords, 1).back();
      device.SetLog(log);
    };
  };
  const Case cases[] = {
      // The selection, the count, the position M - 2 and its two records, the 20 new ones, the proof (the
      // count, the position 0 and record 0 again), the selection.
      {"honours the position", LogIndexMode::Honour, addTwenty, LogReadKind::Incremental, "", 5 + 20 + kProof + 1},
      // ... then the position 0 and every record.
      {"takes every position as 0", LogIndexMode::Ignore, addTwenty, LogReadKind::Full, "前回と違います",
       4 + 1 + kFirstRecords + 20 + kProof + 1},
      {"does not acknowledge a position", LogIndexMode::Refuse, addTwenty, LogReadKind::Full, "受け付けませんでした",
       3 + 1 + kFirstRecords + 20 + kProof + 1},
      {"cleared and refilled", LogIndexMode::Honour,
       [](SimDevice& device) { device.SetLog(Generated(kFirstRecords + 20, 12)); }, LogReadKind::Full, "前回と違います",
       4 + 1 + kFirstRecords + 20 + kProof + 1},
      {"fewer records than last time", LogIndexMode::Honour,
       [](SimDevice& device) {
         const std::vector<LogRecord> log = Generated(kFirstRecords, 1);
         device.SetLog(std::span(log).first(250));
       },
       LogReadKind::Full, "少なくなっています", 3 + 250 + kProof + 1},
      {"no change", LogIndexMode::Honour, [](SimDevice&) {}, LogReadKind::Incremental, "新しい記録はありません",
       5 + kProof + 1},
      // The record at the position comes right; the one after it is that record once more.
      {"sends the record at the position twice", LogIndexMode::Repeat, addTwenty, LogReadKind::Full, "前回と違います",
       5 + 1 + kFirstRecords + 20 + kProof + 1},
      // ... and a check of two records that are the same would pass it.
      {"sends it twice, the last two the same", LogIndexMode::Repeat, addTwenty, LogReadKind::Full,
       "最後の 2 件が同じ記録です", 2 + 1 + kFirstRecords + 20 + kProof + 1, LastRecordTwice()},
      // Its first new record is the earlier read's last one again: at M - 1 it sends that record.
      {"reads from the record after the position", LogIndexMode::Ahead,
       [](SimDevice& device) {
         const std::vector<LogRecord> earlier = Generated(kFirstRecords, 1);
         device.AppendLog(std::span(earlier).last(1));
         device.AppendLog(Generated(20, 11));
       },
       LogReadKind::Full, "前回と違います", 4 + 1 + kFirstRecords + 21 + kProof + 1},
      // The two records at M - 2 come right, and then the device reads from M - 2 again: its first "new"
      // record is one of the earlier read's.
      {"goes back to the position after two records", LogIndexMode::Back, addTwenty, LogReadKind::Full,
       "もう一度来ました", 5 + 1 + 1 + kFirstRecords + 20 + kProof + 1},
      {"takes every position as 0, refilled from the last record", LogIndexMode::Ignore,
       refilledFromLast(kFirstRecords + 20), LogReadKind::Full, "前回と違います",
       4 + 1 + kFirstRecords + 20 + kProof + 1},
      {"... with as many records as before", LogIndexMode::Ignore, refilledFromLast(kFirstRecords), LogReadKind::Full,
       "前回と違います", 4 + 1 + kFirstRecords + kProof + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<ArchiveLocation> fullArchive = Another();
    const std::unique_ptr<ArchiveLocation> newOnlyArchive = Another();
    ASSERT_TRUE(fullArchive && newOnlyArchive);
    SimDevice device;
    device.SetLog(c.firstLog);
    device.SetLogIndexMode(c.mode);
    const auto simulator = sim::PtySimulator::Start(std::move(device));
    ASSERT_TRUE(simulator);

    const Read firstFull = ReadAndStore(*simulator, fullArchive->url(), true);
    const Read first = ReadAndStore(*simulator, newOnlyArchive->url(), false);
    EXPECT_EQ(first.outcome.kind, LogReadKind::Full) << "nothing to build on yet";
    EXPECT_NE(first.outcome.how.find("前回の読み込みがありません"), std::string::npos) << first.outcome.how;
    simulator->WithDevice(c.change);

    const Read full = ReadAndStore(*simulator, fullArchive->url(), true);
    const Read second = ReadAndStore(*simulator, newOnlyArchive->url(), false);
    EXPECT_EQ(full.outcome.result, LogReadResult::Done);
    EXPECT_EQ(second.outcome.result, LogReadResult::Done);
    EXPECT_EQ(second.outcome.kind, c.kind) << second.outcome.how;
    if (*c.why) {
      EXPECT_NE(second.outcome.how.find(c.why), std::string::npos) << second.outcome.how;
    }
    EXPECT_EQ(second.requests, c.requests);
    EXPECT_EQ(second.records, full.records);
    EXPECT_EQ(CsvOf(second.records), CsvOf(full.records));
    EXPECT_EQ(ContentsOf(newOnlyArchive->url()), ContentsOf(fullArchive->url()));
  }
}

// A read of the new records cancelled half-way keeps what it read, and the read after it builds on that
// and still gives what a full read gives; the progress counts only the records asked for.
TEST_P(IncrementalRead, AReadCancelledHalfWayLeavesTheNextReadCorrect) {
  const std::unique_ptr<ArchiveLocation> fullArchive = Another();
  ASSERT_TRUE(fullArchive);
  const auto simulator = DeviceReadOnce(fullArchive.get());
  ASSERT_TRUE(simulator);
  simulator->WithDevice([](SimDevice& device) { device.AppendLog(Generated(40, 11)); });

  const Read cancelled = ReadAndStore(*simulator, location_->url(), false, 21);
  EXPECT_EQ(cancelled.outcome.result, LogReadResult::Cancelled);
  EXPECT_EQ(cancelled.outcome.kind, LogReadKind::Incremental);
  EXPECT_EQ(cancelled.progressTotal, 42) << "the two records from the position and the 40 new ones";
  EXPECT_EQ(cancelled.records.size(), static_cast<std::size_t>(kFirstRecords + 20));

  const Read next = ReadAndStore(*simulator, location_->url(), false);
  const Read full = ReadAndStore(*simulator, fullArchive->url(), true);
  EXPECT_EQ(next.outcome.kind, LogReadKind::Incremental);
  EXPECT_EQ(next.outcome.fromEarlier, kFirstRecords + 20);
  EXPECT_EQ(next.requests, 5 + 20 + kProof + 1);
  EXPECT_EQ(next.records, full.records);
  EXPECT_EQ(ContentsOf(location_->url()), ContentsOf(fullArchive->url()));
}

// A stored last read that is not whole, changed in the archive or damaged in its file where SQLite's
// own checks do not look, is no read to build on: the read is a full one that says why, and gives and
// stores exactly what a full read does.
TEST_P(IncrementalRead, ADamagedLastReadMakesItAFullRead) {
  const auto setCount = [](const char* count) {
    return [count](const ArchiveLocation& archive, QString* error) {
      return archive
          .Sql(QStringLiteral("UPDATE device_reads SET record_count = %1").arg(QString::fromUtf8(count)), {}, error)
          .has_value();
    };
  };
  const struct {
    const char* name;
    std::function<bool(const ArchiveLocation&, QString*)> damage;
    bool sqliteOnly = false;
  } cases[] = {
      {"a byte of the read changed",
       [](const ArchiveLocation& archive, QString* error) {
         const auto read = archive.Sql(QStringLiteral("SELECT records FROM device_reads"), {}, error);
         if (!read || read->size() != 1) return false;
         QByteArray bytes = read->constFirst().toByteArray();
         bytes[1000] = static_cast<char>(bytes[1000] ^ 0x01);
         return archive.Sql(QStringLiteral("UPDATE device_reads SET records = ?"), {bytes}, error).has_value();
       }},
      {"a count one short", setCount("record_count - 1")},
      // The largest the column holds: 64 bits in SQLite, 32 on a server.
      {"the largest count", setCount(GetParam() == Engine::Sqlite ? "9223372036854775807" : "2147483647")},
      {"a negative count", setCount("-1")},
      // The end of the first record and the start of the second follow each other only in the read's
      // value, not in the table of records. (Records the check of the last two does not see.)
      {"a bit flipped in the file",
       [](const ArchiveLocation& archive, QString* error) {
         const std::vector<LogRecord> log = Generated(kFirstRecords, 1);
         QByteArray pair;
         for (const LogRecord& record : std::span(log).first(2)) {
           const LogRecordBytes image = EncodeLogRecord(record);
           pair.append(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
         }
         pair = pair.mid(kLogRecordBytes - 64, 128);
         QFile file(archive.sqlitePath());
         if (!file.open(QIODevice::ReadWrite)) return false;
         const QByteArray bytes = file.readAll();
         const qsizetype at = bytes.indexOf(pair);
         if (at < 0 || bytes.indexOf(pair, at + 1) >= 0) {
           *error = QStringLiteral("the bytes where the first two records meet are not once in the file");
           return false;
         }
         const char flipped = static_cast<char>(bytes[at + 100] ^ 0x10);
         return file.seek(at + 100) && file.write(&flipped, 1) == 1;
       },
       true},
  };
  for (const auto& c : cases) {
    if (c.sqliteOnly && GetParam() != Engine::Sqlite) continue;
    SCOPED_TRACE(c.name);
    const std::unique_ptr<ArchiveLocation> fullArchive = Another();
    const std::unique_ptr<ArchiveLocation> newOnlyArchive = Another();
    ASSERT_TRUE(fullArchive && newOnlyArchive);
    SimDevice device;
    device.SetLog(Generated(kFirstRecords, 1));
    const auto simulator = sim::PtySimulator::Start(std::move(device));
    ASSERT_TRUE(simulator);
    ReadAndStore(*simulator, fullArchive->url(), true);
    ReadAndStore(*simulator, newOnlyArchive->url(), false);
    QString error;
    ASSERT_TRUE(c.damage(*newOnlyArchive, &error)) << error.toStdString();
    simulator->WithDevice([](SimDevice& d) { d.AppendLog(Generated(20, 11)); });

    const Read full = ReadAndStore(*simulator, fullArchive->url(), true);
    const Read second = ReadAndStore(*simulator, newOnlyArchive->url(), false);
    EXPECT_EQ(second.outcome.result, LogReadResult::Done);
    EXPECT_EQ(second.outcome.kind, LogReadKind::Full);
    EXPECT_EQ(second.outcome.how, "すべての記録を読み込み（履歴の前回の読み込みが壊れています）");
    EXPECT_EQ(second.records, full.records);
    EXPECT_EQ(CsvOf(second.records), CsvOf(full.records));
    EXPECT_EQ(ContentsOf(newOnlyArchive->url()), ContentsOf(fullArchive->url())) << "the damaged read replaced";
  }
}

// Rows of records gone from the archive since its last read come back with the next read of only the
// new records, as with a full read: the archive holds every record the read gave.
TEST_P(IncrementalRead, RecordsGoneFromTheArchiveAreStoredAgain) {
  const std::unique_ptr<ArchiveLocation> fullArchive = Another();
  ASSERT_TRUE(fullArchive);
  const auto simulator = DeviceReadOnce(fullArchive.get());
  ASSERT_TRUE(simulator);
  QString error;
  for (const ArchiveLocation* archive : {location_.get(), fullArchive.get()}) {
    ASSERT_TRUE(
        archive->Sql(QStringLiteral("DELETE FROM records WHERE id IN (SELECT id FROM records LIMIT 10)"), {}, &error))
        << error.toStdString();
  }
  simulator->WithDevice([](SimDevice& device) { device.AppendLog(Generated(20, 11)); });

  const Read next = ReadAndStore(*simulator, location_->url(), false);
  const Read full = ReadAndStore(*simulator, fullArchive->url(), true);
  EXPECT_EQ(next.outcome.kind, LogReadKind::Incremental);
  EXPECT_EQ(next.records, full.records);
  const ArchiveContents contents = ContentsOf(location_->url());
  EXPECT_EQ(contents.rows.size(), static_cast<std::size_t>(kFirstRecords + 20));
  EXPECT_EQ(contents, ContentsOf(fullArchive->url()));
}

// A read of the new records that breaks off says so on the status line, not what it was to do, and
// keeps the records it says it read. A device that goes back after the position makes it the full
// read; when that breaks off at once, nothing of the new records read before is kept.
TEST_P(IncrementalRead, AReadThatBreaksOffSaysWhatHappened) {
  struct BreakOff {
    const char* name;
    LogIndexMode mode;
    int answered;  // requests of the second read: the selection, the count, the position, its two records...
    const char* how;
    std::size_t kept;
  };
  const BreakOff cases[] = {
      {"after 10 new records", LogIndexMode::Honour, 5 + 10,
       "新しい記録だけを読み込み: 記録 320 件のうち 310 件で応答が途切れました", 310},
      {"at the first record of the full read", LogIndexMode::Back, 5 + 1 + 1,
       "すべての記録を読み込み: 記録 320 件のうち 0 件で応答が途切れました", 0},
  };
  for (const BreakOff& c : cases) {
    SCOPED_TRACE(c.name);
    const auto simulator = DeviceReadOnce();
    ASSERT_TRUE(simulator);
    simulator->WithDevice([&c](SimDevice& device) {
      device.AppendLog(Generated(20, 11));
      device.SetLogIndexMode(c.mode);
      device.SetFault(sim::SimFault{sim::SimFault::Kind::DropAfter, device.transactions() + c.answered});
    });
    QString why;
    const StoredRead stored = LastReadOf(location_->url(), kDevice, &why);
    RecordingReporter reporter;
    DeviceLink link(reporter);
    AttachPty(link, *simulator);
    std::vector<LogRecord> records;
    const LogReadOutcome outcome = ReadDeviceLog(link, records, {}, {},
                                                 {{reinterpret_cast<const std::uint8_t*>(stored.bytes.constData()),
                                                   static_cast<std::size_t>(stored.bytes.size())},
                                                  why.toStdString()});
    EXPECT_EQ(outcome.result, LogReadResult::Failed);
    EXPECT_EQ(outcome.how, c.how);
    ASSERT_EQ(records.size(), c.kept);
    std::vector<LogRecord> log = Generated(kFirstRecords, 1);
    const std::vector<LogRecord> added = Generated(20, 11);
    log.insert(log.end(), added.begin(), added.end());
    EXPECT_TRUE(std::equal(records.begin(), records.end(), log.begin()));
  }
}

// Without an archive to read from, the read is the full one and says why.
TEST(IncrementalReadArchive, AnArchiveThatCannotBeOpenedMakesItAFullRead) {
  QTemporaryDir dir;
  const QString notAnArchive = dir.filePath(QStringLiteral("other.sqlite"));
  QFile file(notAnArchive);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, 'x'));
  file.close();
  QString why;
  EXPECT_EQ(LastReadOf(notAnArchive, kDevice, &why).count(), 0);
  EXPECT_TRUE(why.startsWith(QStringLiteral("履歴を開けません: "))) << why.toStdString();
}

}  // namespace
}  // namespace vordane::test
