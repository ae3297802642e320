// vordanectl proves what it reads from the archive, on both engines: a stored record whose bytes are
// not those of its digest stops the command that meets it, naming the record; names are shown to
// people with their controls as bytes; a failure is one line on stderr, without the drivers' own words.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>

#include "archive/archive.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "tests/archive/archive_engine_test.h"
#include "tests/archive/archive_fixture_records.h"
#include "tests/archive/damaged_archive.h"
#include "tests/archive/test_server.h"
#include "tests/cli/run_vordanectl.h"

namespace vordane::test {
namespace {

using Engine = ArchiveUrl::Engine;

class VordanectlArchiveProof : public ArchiveEngineTest {
 protected:
  void SetUp() override {
    ArchiveEngineTest::SetUp();
    if (!location_) return;
    QString error;
    const std::unique_ptr<Archive> archive = Archive::Open(location_->url(), &error);
    ASSERT_TRUE(archive) << error.toStdString();
    for (const DeviceRecord& entry : SummaryFixture()) {
      ASSERT_TRUE(archive->Store(entry.device, std::span<const LogRecord>(&entry.record, 1)).ok);
    }
  }

  Outcome RunArchive(const QStringList& args) const {
    return RunVordanectl(QStringList{QStringLiteral("archive")} + args +
                         QStringList{QStringLiteral("--archive"), location_->url()});
  }

  // The number of the fixture's NG record, the one the cases change.
  qint64 NgRecord() const {
    QString error;
    const auto found = location_->Sql(QStringLiteral("SELECT id FROM records WHERE result = 1"), {}, &error);
    EXPECT_TRUE(found && found->size() == 1) << error.toStdString();
    return found && !found->isEmpty() ? found->constFirst().toLongLong() : -1;
  }

  QTemporaryDir dir_;
};

INSTANTIATE_TEST_SUITE_P(Engines, VordanectlArchiveProof, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineLabel);

// One bit of count and one byte of current[1] changed in the stored bytes: the export fails with one
// line that names the record and writes no file, where it wrote 98 for the device's 99 before; the
// summaries, which do not read the bytes, still answer.
TEST_P(VordanectlArchiveProof, AnExportThatMeetsChangedBytesFailsNamingTheRecord) {
  const qint64 id = NgRecord();
  QString error;
  ASSERT_TRUE(FlipRecordBits(location_->url(), id, {{684, 0x01}, {16, 0x40}}, &error)) << error.toStdString();
  const QString out = dir_.filePath(QStringLiteral("out.csv"));
  const Outcome run = RunArchive({QStringLiteral("export"), out});
  EXPECT_EQ(run.exitCode, 1);
  const QString name = GetParam() == Engine::Sqlite ? location_->sqlitePath() : location_->url();
  EXPECT_EQ(run.err, QStringLiteral("vordanectl: 履歴を読めませんでした: %1: 検査履歴が壊れています: 記録 %2（装置 "
                                    "DEVICE-A、2023-04-01 09:00:00）のバイトが保存したときの SHA-256 と一致しません\n")
                         .arg(name)
                         .arg(id)
                         .toStdString());
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(QFile::exists(out));
  const Outcome withoutIt = RunArchive({QStringLiteral("export"), out, QStringLiteral("--from"), QStringLiteral("2023-04-02")});
  EXPECT_EQ(withoutIt.exitCode, 0) << withoutIt.err;
  EXPECT_TRUE(QFile::exists(out));
}

// `archive check`: exit 0 and one line of figures when all holds; each finding a line of its own and
// exit 1 with one line on stderr when not; --repair-summaries counts the summaries anew first and says
// what changed, after which only the damaged record is left to find.
TEST_P(VordanectlArchiveProof, CheckFindsWhatIsDamagedAndRepairsTheSummariesOnlyWhenAsked) {
  const QString name = GetParam() == Engine::Sqlite ? location_->sqlitePath() : location_->url();
  const Outcome whole = RunArchive({QStringLiteral("check")});
  EXPECT_EQ(whole.exitCode, 0) << whole.err;
  EXPECT_EQ(whole.err, "");
  EXPECT_TRUE(whole.out.starts_with("点検しました: 記録 6 件、集計 6 行、")) << whole.out;
  EXPECT_EQ(std::count(whole.out.begin(), whole.out.end(), '\n'), 1) << whole.out;

  const qint64 id = NgRecord();
  QString error;
  ASSERT_TRUE(FlipRecordBits(location_->url(), id, {{16, 0x40}}, &error)) << error.toStdString();
  ASSERT_TRUE(location_->Sql(QStringLiteral("UPDATE record_days SET records = 2 WHERE device = 'DEVICE-B'"), {}, &error))
      << error.toStdString();
  const std::string damagedRecord = QStringLiteral("検査履歴が壊れています: 記録 %1（装置 DEVICE-A、2023-04-01 09:00:00）の"
                                                   "バイトが保存したときの SHA-256 と一致しません\n")
                                        .arg(id)
                                        .toStdString();
  const std::string row = "集計（2023-04-03、装置 DEVICE-B、機種 20: LED-T、結果 0、工程 20 件、NG の工程 20）";
  const Outcome damaged = RunArchive({QStringLiteral("check")});
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_TRUE(damaged.out.starts_with(damagedRecord + row + "が記録と合いません（記録 1 件、集計 2 件）\n点検しました: 記録 6 件"))
      << damaged.out;
  EXPECT_EQ(damaged.err, "vordanectl: " + name.toStdString() + ": 問題が 2 件見つかりました。\n");
  EXPECT_EQ(RunArchive({QStringLiteral("check")}).out, damaged.out) << "a check changes nothing";

  const Outcome repaired = RunArchive({QStringLiteral("check"), QStringLiteral("--repair-summaries")});
  EXPECT_EQ(repaired.exitCode, 1);
  const std::optional<QVariantList> stepRows = location_->Sql(QStringLiteral("SELECT COUNT(*) FROM step_days"));
  ASSERT_TRUE(stepRows);
  EXPECT_GT(stepRows->constFirst().toInt(), 0) << "the damaged record is left out, the others are summarised";
  // The damaged record's steps leave the day and month rows of its four steps.
  std::string stepsLeft;
  for (const char* period : {"日 2023-04-01", "月 2023-04"}) {
    for (const char* step : {"工程 2 の電流、下限 0、上限 0", "工程 2 の電圧、下限 2.25、上限 3.5", "工程 3 の電流、下限 0、上限 0",
                             "工程 3 の電圧、下限 0、上限 0"}) {
      stepsLeft += std::string("工程の集計（") + period + "、装置 DEVICE-A、機種 1: LED-A、結果 1、" + step +
                   "）: 除きました（記録はなく、集計は 1 件でした）\n";
    }
  }
  EXPECT_TRUE(repaired.out.starts_with(row + ": 2 件を 1 件にしました\n" + stepsLeft +
                                       "集計を記録から作り直しました（6 行、変わった行 9、工程の集計 " +
                                       std::to_string(stepRows->constFirst().toInt()) + " 行）\n" + damagedRecord +
                                       "点検しました: 記録 6 件"))
      << repaired.out;
  EXPECT_EQ(repaired.err, "vordanectl: " + name.toStdString() + ": 問題が 1 件見つかりました。\n");
  // The record whole again, the step summaries lack it until they are made again.
  ASSERT_TRUE(FlipRecordBits(location_->url(), id, {{16, 0x40}}, &error)) << error.toStdString();
  const Outcome lacking = RunArchive({QStringLiteral("check")});
  EXPECT_EQ(lacking.exitCode, 1);
  EXPECT_EQ(lacking.err, "vordanectl: " + name.toStdString() + ": 問題が 8 件見つかりました。\n");
  EXPECT_EQ(RunArchive({QStringLiteral("check"), QStringLiteral("--repair-summaries")}).exitCode, 0);
  EXPECT_EQ(RunArchive({QStringLiteral("check")}).exitCode, 0);
  EXPECT_EQ(RunArchive({QStringLiteral("check"), QStringLiteral("extra")}).exitCode, 2);
}

// Names are shown to people with their control characters as \\xNN, in the summaries too: a model name's
// ESC from the device, and the bidirectional controls that a row written by another program can hold
// in a device's or a model's name, which would show what follows them in another order.
TEST_P(VordanectlArchiveProof, NamesControlCharactersAndBidirectionalControlsAreShownAsBytes) {
  QString error;
  {
    const std::unique_ptr<Archive> archive = Archive::Open(location_->url(), &error);
    ASSERT_TRUE(archive) << error.toStdString();
    const LogRecord record = InspectionRecord(2023, 4, 5, 8, 4, "LED\x1B[2J", 0, 2);
    ASSERT_TRUE(archive->Store(QStringLiteral("DEVICE-E"), std::span<const LogRecord>(&record, 1)).ok);
  }
  const QString rlo = QString(QChar(0x202E));
  for (const char* table : {"records", "record_devices"}) {
    ASSERT_TRUE(location_->Sql(QStringLiteral("UPDATE %1 SET device = ? WHERE device = 'DEVICE-B'").arg(QString::fromLatin1(table)),
                               {QStringLiteral("B") + rlo + QStringLiteral("OLS") + QString(QChar(0x2066))}, &error))
        << error.toStdString();
  }
  ASSERT_TRUE(location_->Sql(QStringLiteral("UPDATE record_days SET model_name = ? WHERE model_name = 'LED-T'"),
                             {QStringLiteral("LED") + rlo + QStringLiteral("T")}, &error))
      << error.toStdString();
  const Outcome models = RunArchive({QStringLiteral("summary"), QStringLiteral("--by"), QStringLiteral("model")});
  EXPECT_EQ(models.exitCode, 0) << models.err;
  EXPECT_EQ(models.out,
            "slot,name,total,ok,ng,other,yield\n1,LED-A,3,1,1,1,0.3333\n3,LED-C,2,1,0,1,0.5000\n"
            "5,LED\\x1B[2J,1,1,0,0,1.0000\n20,LED\\xE2\\x80\\xAET,1,1,0,0,1.0000\n");
  const Outcome stats = RunArchive({QStringLiteral("stats")});
  EXPECT_EQ(stats.exitCode, 0) << stats.err;
  EXPECT_EQ(stats.out, "records: 7\ndevices: B\\xE2\\x80\\xAEOLS\\xE2\\x81\\xA6, DEVICE-A, DEVICE-E\n"
                       "dates: 2023-04-01 to 2023-04-05\n");
}

// The export on the test server, which the case restarts (run alone, see test_server.h).
class VordanectlExportServerRestart : public ArchiveEngineTest {
 protected:
  void SetUp() override {
    QString skip;
    if (!TestServerControllable(&skip)) GTEST_SKIP() << skip.toStdString();
    ArchiveEngineTest::SetUp();
  }
};

INSTANTIATE_TEST_SUITE_P(Server, VordanectlExportServerRestart, ::testing::Values(Engine::Postgres), EngineLabel);

// The server restarts while an export is written (the tool held after its first page): the export
// fails with one line that says the connection to the server ended and what the server said, where
// seven lines of the drivers' own came before, and writes no file.
TEST_P(VordanectlExportServerRestart, AnExportCutByTheServersRestartIsOneLineWithTheServersReason) {
  {
    QString error;
    const std::unique_ptr<Archive> archive = Archive::Open(location_->url(), &error);
    ASSERT_TRUE(archive) << error.toStdString();
    ASSERT_TRUE(archive->Store(QStringLiteral("DEVICE-C"), sim::GenerateLog(sim::DefaultModels(), 5000, 9)).ok);
  }
  const QTemporaryDir folder;
  const QString out = folder.filePath(QStringLiteral("export.csv"));
  ::setenv("XDG_DATA_HOME", DataHome().toLocal8Bit().constData(), 1);
  QProcess tool;
  tool.start(QStringLiteral(VORDANECTL_PATH),
             {QStringLiteral("archive"), QStringLiteral("export"), out, QStringLiteral("--archive"), location_->url()});
  ASSERT_TRUE(tool.waitForStarted());
  const auto files = [&folder] { return QDir(folder.path()).entryList(QDir::Files); };
  while (files().isEmpty() && tool.state() == QProcess::Running) QThread::yieldCurrentThread();
  ASSERT_EQ(::kill(static_cast<pid_t>(tool.processId()), SIGSTOP), 0);
  {
    StoppedTestServer restarted;
    EXPECT_FALSE(restarted.failed()) << restarted.error().toStdString();
    EXPECT_TRUE(restarted.Start()) << restarted.error().toStdString();
  }
  ASSERT_EQ(::kill(static_cast<pid_t>(tool.processId()), SIGCONT), 0);
  ASSERT_TRUE(tool.waitForFinished(60000));
  EXPECT_EQ(tool.exitCode(), 1);
  const std::string err = tool.readAllStandardError().toStdString();
  const std::string start = "vordanectl: 履歴を読めませんでした: " + location_->url().toStdString() +
                            ": サーバーとの接続が切れました（";
  EXPECT_TRUE(err.starts_with(start)) << err;
  EXPECT_NE(err.find("terminating connection"), std::string::npos) << err;
  EXPECT_TRUE(err.ends_with("）\n")) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(files(), QStringList());
}

}  // namespace
}  // namespace vordane::test
