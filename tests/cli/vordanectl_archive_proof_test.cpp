// vordanectl proves what it reads from the archive, on both engines: a stored record whose bytes are
// not those of its digest stops the command that meets it, naming the record; names are shown to
// people with their controls as bytes.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "tests/archive/archive_engine_test.h"
#include "tests/archive/archive_fixture_records.h"
#include "tests/archive/damaged_archive.h"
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

}  // namespace
}  // namespace vordane::test
