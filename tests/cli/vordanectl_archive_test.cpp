// vordanectl and the inspection archive: `log` keeps every record it read (once, whatever its filters
// and whatever happens to the archive), and `archive` prints summaries, exports and statistics that are
// checked against hand counts.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <limits>
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <set>

#include "archive/archive.h"
#include "inspectionlog/log_csv.h"
#include "sim/default_models.h"
#include "sim/device_images.h"
#include "sim/log_generator.h"
#include "sim/pty_simulator.h"
#include "text/shift_jis.h"
#include "tests/cli/run_vordanectl.h"
#include "tests/archive/archive_fixture_records.h"
#include "tests/archive/archive_location.h"
#include "tests/archive/damaged_archive.h"
#include "tests/archive/read_only_file.h"
#include "tests/archive/test_server.h"

namespace vordane::cli {
namespace {

using test::Outcome;

std::unique_ptr<Archive> OpenArchive(const QString& url) {
  QString error;
  std::unique_ptr<Archive> archive = Archive::Open(url, &error);
  EXPECT_TRUE(archive) << error.toStdString();
  return archive;
}

std::string CsvText(const std::vector<LogRecord>& records) {
  std::vector<int> rows(records.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
  return LogCsvText(records, rows);
}

std::string FileText(const QString& path) {
  const test::Bytes bytes = test::ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

class VordanectlLogArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each case starts without the program's own archive.
    QDir(QFileInfo(DefaultArchive()).absolutePath()).removeRecursively();
    sim::SimDevice device;
    device.SetLog(log_);
    std::string error;
    simulator_ = sim::PtySimulator::Start(std::move(device), &error);
    ASSERT_TRUE(simulator_) << error;
  }

  Outcome ReadLog(QStringList extra) const {
    return test::RunVordanectl(QStringList{QStringLiteral("log"), csv_} + extra +
                               QStringList{QStringLiteral("--port"), QString::fromStdString(simulator_->path())});
  }

  static QString DefaultArchive() { return test::DataHome() + QStringLiteral("/set_vordane2022/archive.sqlite"); }

  const std::vector<LogRecord> log_ = sim::GenerateLog(sim::DefaultModels(), 40, 5);
  QTemporaryDir dir_;
  const QString csv_ = dir_.filePath(QStringLiteral("log.csv"));
  std::unique_ptr<sim::PtySimulator> simulator_;
};

TEST_F(VordanectlLogArchive, EveryRecordReadIsKeptOnceUnderTheDevicesName) {
  // A filtered file still puts the whole read into the program's own archive.
  Outcome run = ReadLog({QStringLiteral("--model"), QStringLiteral("1")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  run = ReadLog({});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(FileText(csv_), CsvText(log_));

  const std::unique_ptr<Archive> archive = OpenArchive(QStringLiteral("sqlite:") + DefaultArchive());
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->Count({}), 40);
  ArchiveFilter device;
  device.device = FromShiftJis(sim::DefaultDeviceName());
  EXPECT_EQ(archive->Count(device), 40);
  const auto rows = archive->Records({}, {}, 0);
  ASSERT_TRUE(rows);
  std::vector<LogRecord> kept;
  for (const ArchivedRecord& row : *rows) kept.push_back(row.record);
  std::vector<LogRecord> expected = log_;
  const auto key = [](const LogRecord& r) { return std::tie(r.year, r.month, r.day, r.hour, r.minute, r.second); };
  std::stable_sort(expected.begin(), expected.end(),
                   [&](const LogRecord& x, const LogRecord& y) { return key(x) < key(y); });
  EXPECT_EQ(kept, expected);
}

// A read that fails leaves the device's last read in the archive as it was: the records that came are
// stored, and the next read still builds on the last whole one. A log that changed in every read keeps
// nothing at all.
TEST_F(VordanectlLogArchive, AReadThatFailsLeavesTheLastReadAsItWas) {
  const QString url = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("reads.sqlite"));
  ASSERT_EQ(ReadLog({QStringLiteral("--archive"), url}).exitCode, 0);
  const auto lastRead = [&] {
    const std::unique_ptr<Archive> archive = OpenArchive(url);
    return archive
               ? archive->LastRead(ArchivedDevice(FromShiftJis(sim::DefaultDeviceName()))).value_or(StoredRead{}).bytes
               : QByteArray();
  };
  const QByteArray whole = lastRead();
  ASSERT_EQ(whole.size(), 40 * static_cast<qsizetype>(kLogRecordBytes));

  // Ten new records; the device stops answering after sending five of them (identification, the
  // selection, the count, the position 38 and its two records, then the new records).
  const std::vector<LogRecord> added = sim::GenerateLog(sim::DefaultModels(), 10, 6);
  simulator_->WithDevice([&](sim::SimDevice& device) {
    device.AppendLog(added);
    device.SetFault(sim::SimFault{sim::SimFault::Kind::DropAfter, device.transactions() + 3 + 5 + 5});
  });
  Outcome run = ReadLog({QStringLiteral("--archive"), url, QStringLiteral("--timeout"), QStringLiteral("100")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(lastRead(), whole) << "the shorter run is no last read";
  EXPECT_EQ(OpenArchive(url)->Count({}), 45) << "the records that came are kept";

  simulator_->WithDevice([](sim::SimDevice& device) { device.SetFault({}); });
  run = ReadLog({QStringLiteral("--archive"), url});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<LogRecord> all = log_;
  all.insert(all.end(), added.begin(), added.end());
  EXPECT_EQ(FileText(csv_), CsvText(all));
  EXPECT_EQ(lastRead().size(), 50 * static_cast<qsizetype>(kLogRecordBytes));
}

// The trace's event lines (the requests and replies left out), after their time stamps.
std::vector<std::string> TraceEvents(const QString& path) {
  std::vector<std::string> events;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  for (const QByteArray& line : file.readAll().split('\n')) {
    const std::string text = line.mid(15).toStdString();  // "HH:mm:ss.zzz * "
    if (text.find("log read") != std::string::npos) events.push_back(text);
  }
  return events;
}

// A second `log` asks the device only for the record at the first read's last position and the new
// ones, and writes the same file as a full read; the trace says which read was made and why, and that
// it was proven (the count and record 0 again after the last record). --full makes it a full read again.
TEST_F(VordanectlLogArchive, ASecondReadAsksOnlyForTheNewRecordsAndFullForcesAFullRead) {
  const QString url = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("reads.sqlite"));
  const QString trace = dir_.filePath(QStringLiteral("trace.txt"));
  const auto requests = [this] { return simulator_->WithDevice([](sim::SimDevice& d) { return d.transactions(); }); };
  const auto read = [&](QStringList extra) {
    const int before = requests();
    const Outcome run =
        ReadLog(QStringList{QStringLiteral("--archive"), url, QStringLiteral("--trace"), trace} + extra);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return requests() - before;
  };
  const std::string proven = "proving the log read: the record count again, then record 0 again";
  constexpr int kProof = 3;
  EXPECT_EQ(read({}), 3 + 3 + 40 + kProof + 1)
      << "identification, selection, count, position 0, 40 records, the proof, selection";
  EXPECT_EQ(TraceEvents(trace),
            (std::vector<std::string>{"full log read: 履歴にこの装置の前回の読み込みがありません", proven}));
  std::vector<LogRecord> more = log_;
  const std::vector<LogRecord> added = sim::GenerateLog(sim::DefaultModels(), 5, 6);
  more.insert(more.end(), added.begin(), added.end());
  simulator_->WithDevice([&](sim::SimDevice& device) { device.AppendLog(added); });

  EXPECT_EQ(read({}), 3 + 5 + 5 + kProof + 1) << "position 38 and its two records, then the 5 new ones";
  EXPECT_EQ(TraceEvents(trace),
            (std::vector<std::string>{"incremental log read: records 40 to 44 asked for, 0 to 39 from the earlier read",
                                      proven}));
  EXPECT_EQ(FileText(csv_), CsvText(more));
  EXPECT_EQ(read({QStringLiteral("--full")}), 3 + 3 + 45 + kProof + 1);
  EXPECT_EQ(TraceEvents(trace), (std::vector<std::string>{"full log read: --full の指定", proven}));
  EXPECT_EQ(FileText(csv_), CsvText(more));
  EXPECT_EQ(read({}), 3 + 5 + kProof + 1) << "position 43 and its two records, nothing new";
  EXPECT_EQ(TraceEvents(trace),
            (std::vector<std::string>{"incremental log read: no new records, 0 to 44 from the earlier read", proven}));
  EXPECT_EQ(FileText(csv_), CsvText(more));
  const std::unique_ptr<Archive> archive = OpenArchive(url);
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->Count({}), 45);
}

// An archive that cannot be read makes it a full read, which the trace names; the file is written as
// ever and the failed store ends the command with exit code 3.
TEST_F(VordanectlLogArchive, AnArchiveThatCannotBeOpenedMakesItAFullRead) {
  const QString junk = dir_.filePath(QStringLiteral("junk.sqlite"));
  test::WriteBytes(junk, test::Bytes(4096, 'x'));
  const QString trace = dir_.filePath(QStringLiteral("trace.txt"));
  const Outcome run =
      ReadLog({QStringLiteral("--archive"), QStringLiteral("sqlite:") + junk, QStringLiteral("--trace"), trace});
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_EQ(FileText(csv_), CsvText(log_));
  const std::vector<std::string> events = TraceEvents(trace);
  ASSERT_EQ(events.size(), 2u) << "the read, and its proof";
  EXPECT_TRUE(events[0].starts_with("full log read: 履歴を開けません: " + junk.toStdString())) << events[0];
}

// What is kept is each record's 700 bytes as the simulator sent them, built from its own table of
// offsets: two records that differ only in a step count above 20 stay two.
TEST_F(VordanectlLogArchive, TheBytesTheDeviceSentAreKept) {
  std::vector<LogRecord> log = log_;
  log[3].stepCount = 21;
  log[4] = log[3];
  log[4].stepCount = 25;
  simulator_->WithDevice([&log](sim::SimDevice& device) { device.SetLog(log); });
  const QString url = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("exact.sqlite"));
  const Outcome run = ReadLog({QStringLiteral("--archive"), url});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  QString error;
  const auto kept = test::SqlOnArchive(url, QStringLiteral("SELECT record_bytes FROM records"), {}, &error);
  ASSERT_TRUE(kept) << error.toStdString();
  std::multiset<QByteArray> keptBytes;
  for (const QVariant& bytes : *kept) keptBytes.insert(bytes.toByteArray());
  std::multiset<QByteArray> sentBytes;
  for (const LogRecord& record : log) {
    const sim::LogImage image = sim::MakeLogImage(record);
    sentBytes.emplace(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
  }
  EXPECT_EQ(keptBytes.size(), 40u);
  EXPECT_TRUE(keptBytes == sentBytes);
}

TEST_F(VordanectlLogArchive, ArchiveNamedOrTurnedOff) {
  const QString named = dir_.filePath(QStringLiteral("plant/archive.sqlite"));
  Outcome run = ReadLog({QStringLiteral("--archive"), QStringLiteral("sqlite:") + named});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(OpenArchive(QStringLiteral("sqlite:") + named)->Count({}), 40);
  EXPECT_FALSE(QFile::exists(DefaultArchive()));

  run = ReadLog({QStringLiteral("--no-archive")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FileText(csv_), CsvText(log_));
  EXPECT_FALSE(QFile::exists(DefaultArchive()));
}

// A CSV named as the archive's own file, through a link to it, as one of its side files or as the
// program's own archive is refused before anything is read: writing it would destroy the history.
TEST_F(VordanectlLogArchive, ACsvThatWouldOverwriteTheArchiveIsRefusedBeforeTheRead) {
  const QString named = dir_.filePath(QStringLiteral("archive.sqlite"));
  ASSERT_EQ(ReadLog({QStringLiteral("--archive"), QStringLiteral("sqlite:") + named}).exitCode, 0);
  ASSERT_EQ(ReadLog({}).exitCode, 0);
  const QString link = dir_.filePath(QStringLiteral("link.csv"));
  ASSERT_TRUE(QFile::link(named, link));
  // The archive named through a link: SQLite keeps its side files beside the file itself.
  const QString archiveLink = dir_.filePath(QStringLiteral("plant.sqlite"));
  ASSERT_TRUE(QFile::link(named, archiveLink));
  struct Case {
    QString csv;
    QStringList archive;
  };
  const QStringList namedArchive = {QStringLiteral("--archive"), QStringLiteral("sqlite:") + named};
  const Case cases[] = {
      {named, namedArchive},
      {link, namedArchive},
      {named + QStringLiteral("-wal"), namedArchive},
      {named + QStringLiteral("-shm"), {QStringLiteral("--archive"), QStringLiteral("sqlite:") + archiveLink}},
      {DefaultArchive(), {}},
  };
  const test::Bytes namedBefore = test::ReadBytes(named);
  const test::Bytes defaultBefore = test::ReadBytes(DefaultArchive());
  const int requests = simulator_->WithDevice([](sim::SimDevice& device) { return device.transactions(); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv.toStdString());
    const Outcome run =
        test::RunVordanectl(QStringList{QStringLiteral("log"), c.csv} + c.archive +
                            QStringList{QStringLiteral("--port"), QString::fromStdString(simulator_->path())});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "vordanectl: " + c.csv.toStdString() +
                           " は検査履歴のファイルです。記録の CSV は別のファイルに保存してください。\n");
    EXPECT_EQ(test::ReadBytes(named), namedBefore);
    EXPECT_EQ(test::ReadBytes(DefaultArchive()), defaultBefore);
    EXPECT_FALSE(QFile::exists(named + QStringLiteral("-wal")));
  }
  EXPECT_EQ(simulator_->WithDevice([](sim::SimDevice& device) { return device.transactions(); }), requests)
      << "the device was asked";
}

TEST_F(VordanectlLogArchive, AnArchiveThatFailsIsOneWarningAndExitCode3AfterTheFile) {
  // An archive under a plain file cannot be made; the CSV is written all the same, with one line that
  // says what was not kept, and the exit code tells a script that the archive lacks the records.
  QFile blocker(dir_.filePath(QStringLiteral("blocker")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  const Outcome run = ReadLog(
      {QStringLiteral("--archive"), QStringLiteral("sqlite:") + blocker.fileName() + QStringLiteral("/a.sqlite")});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(FileText(csv_), CsvText(log_));
  EXPECT_TRUE(run.err.starts_with("vordanectl: 記録を履歴に保存できませんでした: ")) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

// An archive file this user may not write: the read is written out and the command ends with exit code
// 3 and one line that says why nothing was stored; the file stays as it was.
TEST_F(VordanectlLogArchive, AnArchiveFileThatCannotBeWrittenIsExitCode3WithItsReason) {
  const QString path = dir_.filePath(QStringLiteral("archive.sqlite"));
  {
    const std::unique_ptr<Archive> archive = OpenArchive(QStringLiteral("sqlite:") + path);
    ASSERT_TRUE(archive);
  }
  const test::ReadOnlyFile readOnly(path, false);
  ASSERT_EQ(readOnly.error(), QString());
  const test::Bytes before = test::ReadBytes(path);
  const Outcome run = ReadLog({QStringLiteral("--archive"), QStringLiteral("sqlite:") + path});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.err, "vordanectl: 記録を履歴に保存できませんでした: " + path.toStdString() +
                         ": 書き込めないファイルなので、記録を保存できません\n");
  EXPECT_EQ(FileText(csv_), CsvText(log_));
  EXPECT_EQ(test::ReadBytes(path), before);
}

// The read goes into an archive on the test server, which the case stops and starts again (run alone,
// see test_server.h): while it is down the command ends with exit code 3 and says why; once it is back
// the next read is stored.
class VordanectlLogServerRestart : public VordanectlLogArchive {
 protected:
  void SetUp() override {
    QString skip;
    QString failure;
    if (!test::TestServerControllable(&skip)) GTEST_SKIP() << skip.toStdString();
    location_ = test::ArchiveLocation::Make(ArchiveUrl::Engine::Postgres, &skip, &failure);
    if (!failure.isEmpty()) FAIL() << failure.toStdString();
    if (!location_) GTEST_SKIP() << skip.toStdString();
    VordanectlLogArchive::SetUp();
  }

  std::unique_ptr<test::ArchiveLocation> location_;
};

TEST_F(VordanectlLogServerRestart, AReadWhileTheServerIsDownIsExitCode3AndTheNextOneIsStored) {
  const std::string url = location_->url().toStdString();
  {
    test::StoppedTestServer down;
    ASSERT_FALSE(down.failed()) << down.error().toStdString();
    const Outcome run = ReadLog({QStringLiteral("--archive"), location_->url()});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(
        run.err.starts_with("vordanectl: 記録を履歴に保存できませんでした: " + url + ": サーバーに接続できません（"))
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(FileText(csv_), CsvText(log_));
    const Outcome stats = test::RunVordanectl(
        {QStringLiteral("archive"), QStringLiteral("stats"), QStringLiteral("--archive"), location_->url()});
    EXPECT_EQ(stats.exitCode, 1);
    EXPECT_TRUE(stats.err.starts_with("vordanectl: 履歴を開けませんでした: " + url + ": サーバーに接続できません（"))
        << stats.err;
    ASSERT_TRUE(down.Start()) << down.error().toStdString();
  }
  const Outcome run = ReadLog({QStringLiteral("--archive"), location_->url()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(OpenArchive(location_->url())->Count({}), 40);
}

TEST_F(VordanectlLogArchive, RecordsThatArrivedBeforeTheDeviceStoppedAreKept) {
  simulator_->WithDevice([](sim::SimDevice& device) {
    device.SetFault(
        sim::SimFault{sim::SimFault::Kind::DropAfter, 10});  // identification, selection, count, index, 4 records
  });
  const Outcome run = ReadLog({QStringLiteral("--timeout"), QStringLiteral("100")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(OpenArchive(QStringLiteral("sqlite:") + DefaultArchive())->Count({}), 4);
}

class VordanectlArchiveCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::unique_ptr<Archive> archive = OpenArchive(url_);
    ASSERT_TRUE(archive);
    for (const test::DeviceRecord& entry : test::SummaryFixture()) {
      ASSERT_TRUE(archive->Store(entry.device, std::span<const LogRecord>(&entry.record, 1)).ok);
    }
  }

  Outcome RunArchive(QStringList args) const {
    return test::RunVordanectl(QStringList{QStringLiteral("archive")} + args +
                               QStringList{QStringLiteral("--archive"), url_});
  }

  QTemporaryDir dir_;
  const QString url_ = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("archive.sqlite"));
};

TEST_F(VordanectlArchiveCommands, SummariesAgainstHandCounts) {
  // A step is numbered as the editor lists it: entries 1 and 2 are steps 2 and 3.
  std::string noStep = "step,checked,ng\n2,3,1\n3,2,1\n";
  for (int s = 4; s <= 20; ++s) noStep += std::to_string(s) + ",0,0\n";
  const struct {
    QStringList args;
    std::string out;
  } cases[] = {
      {{QStringLiteral("--by"), QStringLiteral("day")},
       "date,total,ok,ng,other,yield\n2023-04-01,3,1,1,1,0.3333\n2023-04-02,1,1,0,0,1.0000\n2023-04-03,2,1,0,1,0."
       "5000\n"},
      {{QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--from"), QStringLiteral("2023-04-02"),
        QStringLiteral("--device"), QStringLiteral("DEVICE-A")},
       "date,total,ok,ng,other,yield\n2023-04-02,1,1,0,0,1.0000\n2023-04-03,1,0,0,1,0.0000\n"},
      {{QStringLiteral("--by"), QStringLiteral("model")},
       "slot,name,total,ok,ng,other,yield\n1,LED-A,3,1,1,1,0.3333\n3,LED-C,2,1,0,1,0.5000\n20,LED-T,1,1,0,0,1.0000\n"},
      {{QStringLiteral("--by"), QStringLiteral("model"), QStringLiteral("--to"), QStringLiteral("2023-04-01")},
       "slot,name,total,ok,ng,other,yield\n1,LED-A,2,1,1,0,0.5000\n3,LED-C,1,0,0,1,0.0000\n"},
      {{QStringLiteral("--by"), QStringLiteral("step"), QStringLiteral("--model"), QStringLiteral("1:LED-A")}, noStep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = RunArchive(QStringList{QStringLiteral("summary")} + c.args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.out);
  }
  const Outcome steps = RunArchive({QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("step")});
  EXPECT_TRUE(steps.out.starts_with("step,checked,ng\n2,5,1\n3,4,1\n4,2,0\n5,2,1\n6,1,0\n")) << steps.out;
  EXPECT_TRUE(steps.out.ends_with("19,1,0\n20,1,1\n")) << steps.out;
}

// The step the log viewer shows as entry N is the editor's step N + 1, and the summary says so; entry 0,
// which no window shows, is no step of the summary (its NG code in the fixture counts nowhere).
TEST_F(VordanectlArchiveCommands, StepSummaryNumbersAStepAsTheEditorDoes) {
  const Outcome run = RunArchive({QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("step")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const QStringList lines = QString::fromStdString(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1 + kLogStepEntries - 1);  // the header, then entries 1 .. 19
  const struct {
    int entry;
    QString line;  // step number, records that reached it, NG among them
  } cases[] = {
      {1, QStringLiteral("2,5,1")},
      {4, QStringLiteral("5,2,1")},
      {19, QStringLiteral("20,1,1")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(lines[c.entry], c.line);
  }
  for (const QString& line : lines) EXPECT_FALSE(line.startsWith(QStringLiteral("1,"))) << line.toStdString();
}

TEST_F(VordanectlArchiveCommands, ExportWritesTheLogCsvOfTheSelectedRecords) {
  const QString out = dir_.filePath(QStringLiteral("export.csv"));
  const Outcome run = RunArchive({QStringLiteral("export"), out, QStringLiteral("--device"), QStringLiteral("DEVICE-A"),
                                  QStringLiteral("--to"), QStringLiteral("2023-04-01")});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::vector<LogRecord> fixture = test::RecordsOf(test::SummaryFixture(), QStringLiteral("DEVICE-A"));
  EXPECT_EQ(FileText(out), CsvText({fixture[0], fixture[1], fixture[2]}));
}

// Ctrl+C stops an export that is being written: it ends with exit 1 and a message, and leaves neither
// the file nor its temporary file. The tool is held (SIGSTOP) while its temporary file is there, so the
// interrupt surely comes before the end.
TEST_F(VordanectlArchiveCommands, AnInterruptedExportLeavesNoFile) {
  {
    const std::unique_ptr<Archive> archive = OpenArchive(url_);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(archive->Store(QStringLiteral("DEVICE-C"), sim::GenerateLog(sim::DefaultModels(), 30000, 9)).ok);
  }
  const QTemporaryDir folder;
  const QString out = folder.filePath(QStringLiteral("export.csv"));
  ::setenv("XDG_DATA_HOME", test::DataHome().toLocal8Bit().constData(), 1);
  QProcess tool;
  tool.start(QStringLiteral(VORDANECTL_PATH),
             {QStringLiteral("archive"), QStringLiteral("export"), out, QStringLiteral("--archive"), url_});
  ASSERT_TRUE(tool.waitForStarted());
  const auto files = [&folder] { return QDir(folder.path()).entryList(QDir::Files); };
  while (files().isEmpty() && tool.state() == QProcess::Running) QThread::yieldCurrentThread();
  ASSERT_EQ(::kill(static_cast<pid_t>(tool.processId()), SIGSTOP), 0);
  ASSERT_EQ(files().size(), 1);
  ASSERT_TRUE(files().front().startsWith(QStringLiteral("export.csv.tmp-"))) << files().front().toStdString();
  ASSERT_EQ(::kill(static_cast<pid_t>(tool.processId()), SIGINT), 0);
  ASSERT_EQ(::kill(static_cast<pid_t>(tool.processId()), SIGCONT), 0);
  ASSERT_TRUE(tool.waitForFinished(60000));
  EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tool.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).contains(QStringLiteral("書き出しを中止しました")));
  EXPECT_EQ(files(), QStringList());
}

// A file this user may not write, in a folder this user may not write either (as on read-only media), is
// summarised, exported and counted as any other.
TEST_F(VordanectlArchiveCommands, AFileThisUserMayNotWriteIsReadAsItIs) {
  const QTemporaryDir elsewhere;
  const QString out = elsewhere.filePath(QStringLiteral("export.csv"));
  const QStringList commands[] = {{QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("model")},
                                  {QStringLiteral("export"), out},
                                  {QStringLiteral("stats")}};
  std::vector<Outcome> writable;
  for (const QStringList& command : commands) writable.push_back(RunArchive(command));
  const std::string exported = FileText(out);
  ASSERT_TRUE(QFile::remove(out));
  const test::ReadOnlyFile readOnly(dir_.filePath(QStringLiteral("archive.sqlite")), true);
  ASSERT_EQ(readOnly.error(), QString());
  for (std::size_t i = 0; i < std::size(commands); ++i) {
    SCOPED_TRACE(commands[i].join(QLatin1Char(' ')).toStdString());
    const Outcome run = RunArchive(commands[i]);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, writable[i].out);
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(FileText(out), exported);
}

// An export named as the archive's own file, through a link to it or as one of its side files is
// refused with exit 1, and the archive stays as it was.
TEST_F(VordanectlArchiveCommands, AnExportOverTheArchiveItselfIsRefused) {
  const QString path = dir_.filePath(QStringLiteral("archive.sqlite"));
  const QString link = dir_.filePath(QStringLiteral("link.csv"));
  ASSERT_TRUE(QFile::link(path, link));
  const test::Bytes before = test::ReadBytes(path);
  for (const QString& target : {path, link, path + QStringLiteral("-wal"), path + QStringLiteral("-journal")}) {
    SCOPED_TRACE(target.toStdString());
    const Outcome run = RunArchive({QStringLiteral("export"), target});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "vordanectl: " + target.toStdString() +
                           " は検査履歴のファイルです。書き出しは別のファイルにしてください。\n");
    EXPECT_EQ(test::ReadBytes(path), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
  }
}

// Files that are no whole archive: each is named for what it is, with exit code 1.
TEST_F(VordanectlArchiveCommands, EachKindOfBadFileIsNamedForWhatItIs) {
  const QString path = dir_.filePath(QStringLiteral("archive.sqlite"));
  const test::Bytes whole = test::ReadBytes(path);
  const struct {
    const char* what;
    std::function<void()> spoil;
    std::string said;
  } cases[] = {
      {"cut short", [&] { QFile::resize(path, 30000); }, "ファイルが途中で切れています（"},
      {"empty", [&] { QFile::resize(path, 0); }, "検査履歴のファイルではありません（空のファイルです）"},
      {"a text file",
       [&] {
         test::WriteBytes(path, {'n', 'o', ',', '\r', '\n'});
       },
       "検査履歴のファイルではありません（"},
      {"made by a newer program",
       [&] {
         test::SqlOnArchive(url_,
                            QStringLiteral("UPDATE schema_version SET version = %1").arg(kArchiveSchemaVersion + 1));
       },
       "この履歴は新しい版のプログラムで作られています（版 " + std::to_string(kArchiveSchemaVersion + 1) + "）。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteBytes(path, whole);
    c.spoil();
    const test::Bytes spoiled = test::ReadBytes(path);
    const Outcome run = RunArchive({QStringLiteral("stats")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.starts_with("vordanectl: 履歴を開けませんでした: " + path.toStdString() + ": " + c.said))
        << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(test::ReadBytes(path), spoiled) << "a command that only reads changes nothing";
  }
}

// The archive of the reproducer, 5,000 records with one page damaged on disk: a command that
// reads the page fails, naming the file and the reason, and writes no file; one whose answer comes from
// the whole day summaries gives it in full.
TEST(VordanectlDamagedArchive, ACommandThatReadsTheDamagedPageFailsAndWritesNothing) {
  const QTemporaryDir dir;
  const QString whole = dir.filePath(QStringLiteral("whole.sqlite"));
  {
    const std::unique_ptr<Archive> archive = OpenArchive(QStringLiteral("sqlite:") + whole);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(archive->Store(QStringLiteral("DEVICE-A"), sim::GenerateLog(sim::DefaultModels(), 5000, 3)).ok);
  }
  const QString out = dir.filePath(QStringLiteral("out.csv"));
  const struct {
    const char* damaged;
    QStringList command;
    int exitCode;
  } cases[] = {
      {"records", {QStringLiteral("export"), out}, 1},
      {"record_days", {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day")}, 1},
      {"records", {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day")}, 0},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damaged + (" " + c.command.join(QLatin1Char(' ')).toStdString()));
    const QString path = dir.filePath(QStringLiteral("damaged-%1.sqlite").arg(number++));
    ASSERT_TRUE(QFile::copy(whole, path));
    QString error;
    ASSERT_TRUE(test::DamageLeafPage(path, QString::fromLatin1(c.damaged), &error)) << error.toStdString();
    const Outcome run = test::RunVordanectl(QStringList{QStringLiteral("archive")} + c.command +
                                            QStringList{QStringLiteral("--archive"), QStringLiteral("sqlite:") + path});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_FALSE(QFile::exists(out));
    if (c.exitCode != 0) {
      EXPECT_EQ(run.err, "vordanectl: 履歴を読めませんでした: " + path.toStdString() +
                             ": ファイルが壊れています（database disk image is malformed）\n");
      EXPECT_EQ(run.out, "");
      continue;
    }
    qint64 total = 0;
    const QStringList lines = QString::fromStdString(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) total += lines[i].section(QLatin1Char(','), 1, 1).toLongLong();
    EXPECT_EQ(total, 5000) << run.out;
  }
}

TEST_F(VordanectlArchiveCommands, StatsAndUsage) {
  const Outcome stats = RunArchive({QStringLiteral("stats")});
  EXPECT_EQ(stats.exitCode, 0);
  EXPECT_EQ(stats.out, "records: 6\ndevices: DEVICE-A, DEVICE-B\ndates: 2023-04-01 to 2023-04-03\n");

  const QStringList refused[] = {
      {},
      {QStringLiteral("prune")},
      {QStringLiteral("summary")},
      {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("week")},
      {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--from"),
       QStringLiteral("2023-4-1")},
      {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--to"),
       QStringLiteral("2023-02-30")},
      {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--model"),
       QStringLiteral("-2147483648:LED-A")},  // one below the lowest slot a record can hold
      {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--model"),
       QStringLiteral("-9223372036854775808:LED-A")},
      {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--model"),
       QStringLiteral("2147483649:LED-A")},
      {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--model"),
       QStringLiteral("1")},
      {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--model"),
       QStringLiteral("A:LED-A")},
      {QStringLiteral("export")},
      {QStringLiteral("stats"), QStringLiteral("--by"), QStringLiteral("day")},
  };
  for (const QStringList& args : refused) {
    SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = test::RunVordanectl(QStringList{QStringLiteral("archive")} + args);
    EXPECT_EQ(run.exitCode, 2);
    // After what is wrong, when one word is, on the same line.
    const std::size_t usage = run.err.find("usage: vordanectl archive summary --by day|model|step");
    ASSERT_NE(usage, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(0, usage).find('\n'), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// Every archive action only reads: a path where no archive is, mistyped say, is not made into an empty
// archive whose empty figures are printed as the answer.
TEST_F(VordanectlArchiveCommands, AnArchiveThatIsNotThereIsNotMade) {
  const QString missing = dir_.filePath(QStringLiteral("typo.sqlite"));
  const QString out = dir_.filePath(QStringLiteral("out.csv"));
  const QStringList actions[] = {{QStringLiteral("stats")},
                                 {QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day")},
                                 {QStringLiteral("export"), out}};
  for (const QStringList& action : actions) {
    SCOPED_TRACE(action.join(QLatin1Char(' ')).toStdString());
    const Outcome run =
        test::RunVordanectl(QStringList{QStringLiteral("archive")} + action +
                            QStringList{QStringLiteral("--archive"), QStringLiteral("sqlite:") + missing});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "vordanectl: 履歴を開けませんでした: " + missing.toStdString() + ": ファイルがありません\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(QFile::exists(out));
  }
}

// The archive's choices as the history window has them: a model is its slot and name, a device its name
// and serial number, and records without a real date are one unknown day.
TEST_F(VordanectlArchiveCommands, ModelsDevicesAndDaysAsTheArchiveTellsThemApart) {
  {
    const std::unique_ptr<Archive> archive = OpenArchive(url_);
    ASSERT_TRUE(archive);
    // The same slot under another name, another device of the same name, and a clock that was not set.
    const std::vector<LogRecord> renamed = {test::InspectionRecord(2023, 4, 2, 9, 0, "LED-A2", 1, 2)};
    const std::vector<LogRecord> numbered = {test::InspectionRecord(2023, 4, 3, 9, 0, "LED-A", 0, 2),
                                             test::InspectionRecord(2023, 4, 3, 10, 0, "LED-A", 0, 2)};
    const std::vector<LogRecord> undated = {test::InspectionRecord(2026, 13, 45, 9, 0, "LED-A", 0, 2)};
    ASSERT_TRUE(archive->Store(QStringLiteral("DEVICE-A"), renamed).ok);
    ASSERT_TRUE(archive->Store(ArchivedDevice(QStringLiteral("DEVICE-A"), QStringLiteral("SN-9")), numbered).ok);
    ASSERT_TRUE(archive->Store(QStringLiteral("DEVICE-B"), undated).ok);
  }
  const struct {
    QStringList args;
    std::string out;
  } cases[] = {
      {{QStringLiteral("--by"), QStringLiteral("model")},
       "slot,name,total,ok,ng,other,yield\n1,LED-A,6,4,1,1,0.6667\n1,LED-A2,1,0,1,0,0.0000\n3,LED-C,2,1,0,1,0.5000\n"
       "20,LED-T,1,1,0,0,1.0000\n"},
      {{QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--model"), QStringLiteral("1:LED-A2")},
       "date,total,ok,ng,other,yield\n2023-04-02,1,0,1,0,0.0000\n"},
      {{QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--device"), QStringLiteral("DEVICE-A (SN-9)")},
       "date,total,ok,ng,other,yield\n2023-04-03,2,2,0,0,1.0000\n"},
      {{QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--device"), QStringLiteral("DEVICE-A"),
        QStringLiteral("--from"), QStringLiteral("2023-04-02")},
       "date,total,ok,ng,other,yield\n2023-04-02,2,1,1,0,0.5000\n2023-04-03,1,0,0,1,0.0000\n"},
      {{QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--device"), QStringLiteral("DEVICE-B")},
       "date,total,ok,ng,other,yield\n2023-04-03,1,1,0,0,1.0000\n日付不明,1,1,0,0,1.0000\n"},
      {{QStringLiteral("--by"), QStringLiteral("day"), QStringLiteral("--device"), QStringLiteral("DEVICE-B"),
        QStringLiteral("--to"), QStringLiteral("2030-12-31")},
       "date,total,ok,ng,other,yield\n2023-04-03,1,1,0,0,1.0000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const Outcome run = RunArchive(QStringList{QStringLiteral("summary")} + c.args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.out);
  }
  const Outcome stats = RunArchive({QStringLiteral("stats")});
  EXPECT_EQ(stats.out, "records: 10\ndevices: DEVICE-A, DEVICE-A (SN-9), DEVICE-B\ndates: 2023-04-01 to 2023-04-03\n");
}

// Every model that `summary --by model` lists can be chosen with --model as it lists it, also a slot
// that a device sent outside 1..20: its day summary counts the same records.
TEST_F(VordanectlArchiveCommands, EveryListedModelCanBeChosen) {
  {
    const std::unique_ptr<Archive> archive = OpenArchive(url_);
    ASSERT_TRUE(archive);
    const std::vector<LogRecord> odd = {
        test::InspectionRecord(2023, 5, 1, 9, 25, "LED-Z", 0, 2),
        test::InspectionRecord(2023, 5, 1, 10, -1, "LED-M", 1, 2),
        test::InspectionRecord(2023, 5, 1, 11, std::numeric_limits<std::int32_t>::max(), "LED-X", 0, 2),
        test::InspectionRecord(2023, 5, 1, 12, std::numeric_limits<std::int32_t>::min(), "LED-N", 0, 2)};
    ASSERT_TRUE(archive->Store(QStringLiteral("DEVICE-C"), odd).ok);
  }
  const Outcome listed = RunArchive({QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("model")});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  int rows = 0;
  for (const QString& line : QString::fromStdString(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1)) {
    const QStringList fields = line.split(QLatin1Char(','));
    ASSERT_EQ(fields.size(), 7) << line.toStdString();
    SCOPED_TRACE(line.toStdString());
    const Outcome chosen = RunArchive({QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("model"),
                                       QStringLiteral("--model"), fields[0] + QLatin1Char(':') + fields[1]});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_EQ(chosen.out, "slot,name,total,ok,ng,other,yield\n" + line.toStdString() + "\n");
    ++rows;
  }
  EXPECT_GE(rows, 4);
  EXPECT_NE(listed.out.find("\n26,LED-Z,"), std::string::npos);
  EXPECT_NE(listed.out.find("\n2147483648,LED-X,"), std::string::npos);
  EXPECT_NE(listed.out.find("\n-2147483647,LED-N,"), std::string::npos);
}

// An archive whose records all have dates that are not real has no date span.
TEST(VordanectlArchiveStats, RecordsWithoutARealDateGiveNoDates) {
  const QTemporaryDir dir;
  const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("archive.sqlite"));
  {
    const std::unique_ptr<Archive> archive = OpenArchive(url);
    ASSERT_TRUE(archive);
    const std::vector<LogRecord> undated = {test::InspectionRecord(2026, 13, 45, 9, 0, "LED-A", 0, 2)};
    ASSERT_TRUE(archive->Store(QStringLiteral("LINE"), undated).ok);
  }
  const Outcome run =
      test::RunVordanectl({QStringLiteral("archive"), QStringLiteral("stats"), QStringLiteral("--archive"), url});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "records: 1\ndevices: LINE\ndates: none\n");
}

// A device whose name looks like another's name and serial number cannot be chosen by its text alone.
TEST_F(VordanectlArchiveCommands, ADeviceTextThatTwoDevicesShowIsRefused) {
  {
    const std::unique_ptr<Archive> archive = OpenArchive(url_);
    ASSERT_TRUE(archive);
    const std::vector<LogRecord> one = {test::InspectionRecord(2023, 5, 1, 9, 0, "LED-A", 0, 2)};
    ASSERT_TRUE(archive->Store(QStringLiteral("LINE (7)"), one).ok);
    ASSERT_TRUE(archive->Store(ArchivedDevice(QStringLiteral("LINE"), QStringLiteral("7")), one).ok);
  }
  const Outcome run = RunArchive({QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("day"),
                                  QStringLiteral("--device"), QStringLiteral("LINE (7)")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "vordanectl: 「LINE (7)」と表示される装置が複数あります。\n");
}

}  // namespace
}  // namespace vordane::cli
