// vordanectl proves what it reads from the archive, on both engines: a stored record whose bytes are
// not those of its digest stops the command that meets it, naming the record.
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

}  // namespace
}  // namespace vordane::test
