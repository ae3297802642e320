// The archive's schema across program versions: an archive written at the current version, checked in
// as a file (tests/data/archive_v9.sqlite) as a released build leaves it, opens, reads and checks as
// one this build writes; the upgrade steps run in order inside one transaction, and an archive that no
// step reaches is refused; and the SQLite the store writes through must be the driver's own.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <array>

#include "archive/archive.h"
#include "archive/archive_insert.h"
#include "archive/archive_schema.h"
#include "archive/archive_sql.h"
#include "tests/archive/archive_fixture_records.h"
#include "tests/archive/archive_location.h"
#include "tests/archive/capability_fixture.h"
#include "tests/archive/step_reference.h"
#include "tests/support/qt_printers.h"

namespace vordane::test {
namespace {

using Engine = ArchiveUrl::Engine;

const QString kDeviceA = QStringLiteral("DEVICE-A");
const ArchivedDevice kDeviceB(QStringLiteral("DEVICE-B"), QStringLiteral("SN-7"));

// What the checked-in archive holds: DEVICE-A's records stored as a read of its log (its last read),
// DEVICE-B's (serial number SN-7) stored as records, one of them of the device's year 0.
std::vector<LogRecord> ReadOfDeviceA() {
  std::vector<LogRecord> records = RecordsOf(SummaryFixture(), kDeviceA);
  for (const LogRecord& record : RecordsOf(CapabilityFixture(), kDeviceA)) records.push_back(record);
  return records;
}

std::vector<LogRecord> RecordsOfDeviceB() {
  std::vector<LogRecord> records = RecordsOf(SummaryFixture(), kDeviceB.name);
  for (const LogRecord& record : RecordsOf(CapabilityFixture(), kDeviceB.name)) records.push_back(record);
  records.push_back(InspectionRecord(1980, 1, 1, 0, 0, "LED-A", 1, 1));
  return records;
}

void StoreTheReleasedRecords(Archive& archive) {
  const StoreOutcome read = archive.StoreRead(kDeviceA, ReadOfDeviceA());
  ASSERT_TRUE(read.ok) << read.error.toStdString();
  const StoreOutcome stored = archive.Store(kDeviceB, RecordsOfDeviceB());
  ASSERT_TRUE(stored.ok) << stored.error.toStdString();
}

// Everything the history window and vordanectl show of an archive, one line each.
QStringList Shown(Archive& archive) {
  QStringList lines;
  const auto tally = [](const Tally& t) { return QStringLiteral("%1 %2 %3 %4").arg(t.total).arg(t.ok).arg(t.ng).arg(t.other); };
  for (const DaySummary& day : archive.YieldByDay({}).value_or(std::vector<DaySummary>{}))
    lines.append(QStringLiteral("day %1: ").arg(day.date) + tally(day.tally));
  for (const ModelSummary& model : archive.YieldByModel({}).value_or(std::vector<ModelSummary>{}))
    lines.append(QStringLiteral("model %1 %2: ").arg(model.slot).arg(model.name) + tally(model.tally));
  for (const StepSummary& step : archive.NgByStep({}).value_or(std::vector<StepSummary>{}))
    lines.append(QStringLiteral("entry %1: %2 %3").arg(step.step).arg(step.checked).arg(step.ng));
  for (const ArchivedDevice& device : archive.Devices().value_or(std::vector<ArchivedDevice>{}))
    lines.append(QStringLiteral("device ") + DeviceText(device));
  for (const CapabilityRow& row : archive.Capability({}).value_or(std::vector<CapabilityRow>{})) {
    lines.append(QStringLiteral("step %1 %2 %3 %4: %5 values, %6 not finite, %7 OK, %8..%9")
                     .arg(row.key.model.slot)
                     .arg(row.key.model.name)
                     .arg(row.key.entry)
                     .arg(static_cast<int>(row.key.quantity))
                     .arg(row.all.values)
                     .arg(row.all.notFinite)
                     .arg(row.ok.values)
                     .arg(row.firstDate, row.lastDate));
  }
  lines.append(QStringLiteral("count %1").arg(archive.Count({}).value_or(-1)));
  return lines;
}

std::vector<LogRecordBytes> SortedBytes(const std::vector<LogRecord>& records) {
  std::vector<LogRecordBytes> bytes;
  for (const LogRecord& record : records) bytes.push_back(EncodeLogRecord(record));
  std::sort(bytes.begin(), bytes.end());
  return bytes;
}

class ReleasedArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORDANE_TEST_DATA "/archive_v9.sqlite"), path_));
    ASSERT_TRUE(QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner));
  }

  QString url() const { return QStringLiteral("sqlite:") + path_; }

  QTemporaryDir dir_;
  const QString path_ = dir_.filePath(QStringLiteral("archive.sqlite"));
};

// The file is what a released build wrote: a later schema must upgrade it to this, record for record.
TEST_F(ReleasedArchive, OpensReadsAndChecksAsAnArchiveThisBuildWrites) {
  QString error;
  const std::unique_ptr<Archive> fresh = Archive::Open(QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("fresh.sqlite")), &error);
  ASSERT_TRUE(fresh) << error.toStdString();
  ASSERT_NO_FATAL_FAILURE(StoreTheReleasedRecords(*fresh));

  const std::unique_ptr<Archive> released = Archive::Open(url(), &error);
  ASSERT_TRUE(released) << error.toStdString();
  const std::optional<ArchiveCheck> check = released->Check({});
  ASSERT_TRUE(check) << released->lastError().toStdString();
  EXPECT_TRUE(check->holds());
  std::vector<LogRecord> expected = ReadOfDeviceA();
  for (const LogRecord& record : RecordsOfDeviceB()) expected.push_back(record);
  std::vector<LogRecord> stored;
  for (const ArchivedRecord& row : released->Records({}, {}, 0).value_or(std::vector<ArchivedRecord>{}))
    stored.push_back(row.record);
  EXPECT_EQ(SortedBytes(stored), SortedBytes(expected));
  EXPECT_EQ(Shown(*released), Shown(*fresh));
  EXPECT_EQ(StatisticsAgainstRecords(*released, {}), "");
  const std::optional<StoredRead> read = released->LastRead(kDeviceA);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->damaged);
  EXPECT_EQ(read->count(), static_cast<int>(ReadOfDeviceA().size()));
  EXPECT_EQ(released->LastRead(kDeviceB).value_or(StoredRead{QByteArray(1, 'x')}).count(), 0);

  // Stores go on against its keys and summaries: the same records again are none new.
  EXPECT_EQ(released->Store(kDeviceB, RecordsOfDeviceB()).added, 0);
  const std::vector<LogRecord> next = {InspectionRecord(2023, 5, 3, 8, 0, "LED-A", 0, 3)};
  ASSERT_TRUE(fresh->Store(kDeviceB, next).ok);
  EXPECT_EQ(released->Store(kDeviceB, next).added, 1);
  EXPECT_EQ(Shown(*released), Shown(*fresh));
  EXPECT_TRUE(released->Check({})->holds());
}

// A connection of its own to the copied file, for the schema's functions.
class SchemaConnection {
 public:
  explicit SchemaConnection(const QString& path) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
    db_.setDatabaseName(path);
    opened_ = db_.open();
  }
  ~SchemaConnection() {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(kName);
  }
  SchemaConnection(const SchemaConnection&) = delete;
  SchemaConnection& operator=(const SchemaConnection&) = delete;

  bool opened() const { return opened_; }
  QSqlDatabase& db() { return db_; }
  bool Run(const QString& statement) { return RunSql(db_, statement, nullptr); }
  // The first column of the first row of `statement`.
  QVariant Value(const QString& statement) {
    QSqlQuery query(db_);
    return query.exec(statement) && query.next() ? query.value(0) : QVariant();
  }
  bool HasTable(const char* name) {
    return Value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(QString::fromLatin1(name)))
               .toInt() == 1;
  }

 private:
  static inline const QString kName = QStringLiteral("schema-test");
  QSqlDatabase db_;
  bool opened_ = false;
};

// Steps of an upgrade, each leaving a mark of its own; the second checks that the first ran before it.
bool FirstStep(QSqlDatabase& db, Engine, QString* error) {
  return RunSql(db, QStringLiteral("CREATE TABLE first_step (done INTEGER)"), error);
}
bool SecondStep(QSqlDatabase& db, Engine, QString* error) {
  return RunSql(db, QStringLiteral("CREATE TABLE second_step AS SELECT COUNT(*) AS after FROM first_step"), error);
}
bool FailingStep(QSqlDatabase& db, Engine, QString* error) {
  return RunSql(db, QStringLiteral("CREATE TABLE half_done (done INTEGER)"), error) &&
         RunSql(db, QStringLiteral("SELECT * FROM no_such_table"), error);
}

TEST_F(ReleasedArchive, UpgradeStepsRunInOrderInOneTransactionFromTheVersionsTheyReach) {
  SchemaConnection connection(path_);
  ASSERT_TRUE(connection.opened());
  const std::array<SchemaUpgrade, 2> steps = {FirstStep, SecondStep};
  const std::array<SchemaUpgrade, 1> failing = {FailingStep};
  const int from = kArchiveSchemaVersion - 2;
  const auto setVersion = [&connection](int version) {
    return connection.Run(QStringLiteral("UPDATE schema_version SET version = %1").arg(version));
  };
  ASSERT_TRUE(setVersion(from));
  QString error;
  // A check changes nothing: an archive the steps reach must be opened once first.
  EXPECT_EQ(CurrentSchemaAsItIs(connection.db(), Engine::Sqlite, steps, &error), -1);
  EXPECT_EQ(error, QStringLiteral("この履歴は版 %1 です。このプログラムで一度開いて版 %2 にしてから点検してください")
                       .arg(from)
                       .arg(kArchiveSchemaVersion));
  // Without steps from there (this build's own table), it is no archive this build can open.
  EXPECT_EQ(BringSchemaUp(connection.db(), Engine::Sqlite, false, ArchiveUpgrades(), &error), -1);
  EXPECT_EQ(error, QStringLiteral("この履歴は版 %1 で、このプログラムでは版 %2 にできません。").arg(from).arg(kArchiveSchemaVersion));
  // Steps that start later do not reach it either.
  EXPECT_EQ(BringSchemaUp(connection.db(), Engine::Sqlite, false, failing, &error), -1);
  EXPECT_FALSE(connection.HasTable("half_done"));
  EXPECT_EQ(connection.Value(QStringLiteral("SELECT version FROM schema_version")).toInt(), from);

  // A step that fails leaves the archive as it was, its version too.
  ASSERT_TRUE(setVersion(kArchiveSchemaVersion - 1));
  EXPECT_EQ(BringSchemaUp(connection.db(), Engine::Sqlite, false, failing, &error), -1);
  EXPECT_TRUE(error.contains(QStringLiteral("no_such_table"))) << error.toStdString();
  EXPECT_FALSE(connection.HasTable("half_done"));
  EXPECT_EQ(connection.Value(QStringLiteral("SELECT version FROM schema_version")).toInt(), kArchiveSchemaVersion - 1);

  ASSERT_TRUE(setVersion(from));
  EXPECT_EQ(BringSchemaUp(connection.db(), Engine::Sqlite, false, steps, &error), kArchiveSchemaVersion)
      << error.toStdString();
  EXPECT_EQ(connection.Value(QStringLiteral("SELECT after FROM second_step")).toInt(), 0);
  EXPECT_EQ(connection.Value(QStringLiteral("SELECT COUNT(*) FROM schema_version")).toInt(), 1);
  EXPECT_EQ(connection.Value(QStringLiteral("SELECT version FROM schema_version")).toInt(), kArchiveSchemaVersion);
  EXPECT_EQ(CurrentSchemaAsItIs(connection.db(), Engine::Sqlite, ArchiveUpgrades(), &error), kArchiveSchemaVersion);
  // A read-only archive is never upgraded.
  ASSERT_TRUE(setVersion(from));
  EXPECT_EQ(BringSchemaUp(connection.db(), Engine::Sqlite, true, steps, &error), -1);
  EXPECT_EQ(error, QStringLiteral("書き込めないファイルなので、版 %1 の履歴を版 %2 にできません").arg(from).arg(kArchiveSchemaVersion));
}

// The store writes through the SQLite this program is linked with on the driver's connection: an archive
// opens only when the two are one library, and says both when not.
TEST(SqliteBuildCheck, TheDriversSqliteMustBeThisProgramsOwn) {
  const SqliteBuild own{QStringLiteral("3.45.1"), QStringLiteral("2024-01-30 16:01:20 e876e51a0ed5c5b3126f52e532044363a014bc594cfefa87ffb5b82257ccalt1")};
  const struct {
    const char* what;
    SqliteBuild drivers;
    bool opens;
  } cases[] = {
      {"the same library", own, true},
      {"another version", {QStringLiteral("3.46.0"), own.sourceId}, false},
      {"the same version built from other sources", {own.version, QStringLiteral("2024-01-30 16:01:20 0000")}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString said = SqliteMismatchText(own, c.drivers);
    EXPECT_EQ(said.isEmpty(), c.opens) << said.toStdString();
    if (c.opens) continue;
    EXPECT_EQ(said, QStringLiteral("Qt の SQLite ドライバーの SQLite（%1 %2）がこのプログラムの SQLite（%3 %4）と異なるため、開きません。")
                        .arg(c.drivers.version, c.drivers.sourceId, own.version, own.sourceId));
    EXPECT_FALSE(said.contains(QLatin1Char('\n')));
  }
  // This build's driver is its own SQLite: the archive opens.
  const QTemporaryDir dir;
  QString error;
  EXPECT_TRUE(Archive::Open(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("a.sqlite")), &error))
      << error.toStdString();
}

}  // namespace
}  // namespace vordane::test
