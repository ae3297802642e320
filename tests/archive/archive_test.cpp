// The inspection archive on both engines: each record stored once (also by two writers at the same
// moment) with the bytes the device sent, summaries against hand counts, paged queries, the refusal of
// a schema this program cannot upgrade, and a writer killed inside its transaction.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <functional>
#include <map>
#include <numeric>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

#include "archive/archive.h"
#include "archive/archive_columns.h"
#include "archive/archive_export.h"
#include "archive/archive_filter_sql.h"
#include "archive/sql_messages.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "text/little_endian.h"
#include "text/shift_jis.h"
#include "tests/archive/archive_engine_test.h"
#include "tests/archive/archive_fixture_records.h"
#include "tests/archive/damaged_archive.h"
#include "tests/archive/read_only_file.h"
#include "tests/archive/step_reference.h"
#include "tests/archive/test_server.h"
#include "tests/support/qt_printers.h"

namespace vordane::test {
namespace {

using Engine = ArchiveUrl::Engine;

const QString kDeviceA = QStringLiteral("DEVICE-A");
const QString kDeviceB = QStringLiteral("DEVICE-B");

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ArchiveTest : public ArchiveEngineTest {
 protected:
  std::unique_ptr<Archive> Open(const ArchiveOptions& options = {}) const {
    QString error;
    std::unique_ptr<Archive> archive = Archive::Open(location_->url(), &error, options);
    EXPECT_TRUE(archive) << error.toStdString();
    return archive;
  }

  static void StoreFixture(Archive& archive) {
    const std::vector<DeviceRecord> fixture = SummaryFixture();
    for (const QString& device : {kDeviceA, kDeviceB}) {
      const StoreOutcome stored = archive.Store(device, RecordsOf(fixture, device));
      ASSERT_TRUE(stored.ok) << stored.error.toStdString();
    }
  }

  // The devices the archive lists, as shown.
  static QStringList DeviceTexts(Archive& archive) {
    QStringList texts;
    const auto stats = archive.Stats();
    EXPECT_TRUE(stats) << archive.lastError().toStdString();
    for (const ArchivedDevice& device : stats.value_or(ArchiveStats{}).devices) texts.append(DeviceText(device));
    return texts;
  }

  // "slot name" of each model the archive lists.
  static QStringList ModelTexts(Archive& archive) {
    QStringList texts;
    const auto models = archive.Models();
    EXPECT_TRUE(models) << archive.lastError().toStdString();
    for (const ArchivedModel& model : models.value_or(std::vector<ArchivedModel>{})) {
      texts.append(QStringLiteral("%1 %2").arg(model.slot).arg(model.name));
    }
    return texts;
  }

  static std::vector<LogRecord> All(Archive& archive, const ArchiveFilter& filter = {}, const RecordOrder& order = {}) {
    std::vector<LogRecord> records;
    const auto rows = archive.Records(filter, order, 0);
    EXPECT_TRUE(rows) << archive.lastError().toStdString();
    for (const ArchivedRecord& row : rows.value_or(std::vector<ArchivedRecord>{})) records.push_back(row.record);
    return records;
  }

  // Everything the history window and vordanectl's stats show of `filter`, one line each.
  static QStringList Shown(Archive& archive, const ArchiveFilter& filter) {
    QStringList lines;
    const auto tally = [](const Tally& t) {
      return QStringLiteral("%1 %2 %3 %4").arg(t.total).arg(t.ok).arg(t.ng).arg(t.other);
    };
    for (const DaySummary& day : archive.YieldByDay(filter).value_or(std::vector<DaySummary>{})) {
      lines.append(QStringLiteral("day %1: ").arg(day.date) + tally(day.tally));
    }
    for (const ModelSummary& model : archive.YieldByModel(filter).value_or(std::vector<ModelSummary>{})) {
      lines.append(QStringLiteral("model %1 %2: ").arg(model.slot).arg(model.name) + tally(model.tally));
    }
    for (const StepSummary& step : archive.NgByStep(filter).value_or(std::vector<StepSummary>{})) {
      lines.append(QStringLiteral("entry %1: %2 %3").arg(step.step).arg(step.checked).arg(step.ng));
    }
    lines.append(QStringLiteral("count %1").arg(archive.Count(filter).value_or(-1)));
    return lines;
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, ArchiveTest, ::testing::Values(Engine::Sqlite, Engine::Postgres), EngineLabel);

TEST_P(ArchiveTest, ARecordReadAgainIsStoredOnceAndKeptWhole) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  EXPECT_EQ(location_->Sql(QStringLiteral("SELECT version FROM schema_version")), QVariantList{kArchiveSchemaVersion});
  std::vector<LogRecord> log = sim::GenerateLog(sim::DefaultModels(), 300, 7);
  log[5].reserved = -123456789;  // the bytes the program does not read are kept too
  const std::span<const LogRecord> first(log.data(), 200);
  StoreOutcome stored = archive->Store(kDeviceA, first);
  ASSERT_TRUE(stored.ok) << stored.error.toStdString();
  EXPECT_EQ(stored.added, 200);

  // A later read brings the same 200 and 100 new ones; another device's identical records are its own.
  stored = archive->Store(kDeviceA, log);
  ASSERT_TRUE(stored.ok) << stored.error.toStdString();
  EXPECT_EQ(stored.added, 100);
  stored = archive->Store(kDeviceB, first.subspan(0, 10));
  EXPECT_EQ(stored.added, 10);
  EXPECT_EQ(archive->Count({}), 310);

  ArchiveFilter deviceA;
  deviceA.device = kDeviceA;
  const auto rows = archive->Records(deviceA, {RecordColumn::Taken}, 0);
  ASSERT_TRUE(rows);
  std::vector<LogRecord> expected = log;
  std::stable_sort(expected.begin(), expected.end(), [](const LogRecord& x, const LogRecord& y) {
    return std::tie(x.year, x.month, x.day, x.hour, x.minute, x.second) <
           std::tie(y.year, y.month, y.day, y.hour, y.minute, y.second);
  });
  std::vector<LogRecord> archived;
  for (const ArchivedRecord& row : *rows) archived.push_back(row.record);
  EXPECT_EQ(archived, expected);
}

// The archive keeps the 700 bytes the device sent and keys a record by them: records that differ only in
// their step count (offsets 652..655), both above the 20 entries a record has, are two records, each
// kept with its own bytes; only the query column reads the count as 20.
TEST_P(ArchiveTest, TheDevicesBytesAreKeptExactlyAndTellRecordsApart) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  LogRecordBytes sent = EncodeLogRecord(InspectionRecord(2023, 4, 1, 8, 0, "LED-A", 0, 3));
  std::vector<QByteArray> sentBytes;
  std::vector<LogRecord> read;
  for (const std::int32_t stepCount : {21, 25}) {
    PutLE<std::int32_t>(sent.data() + 652, stepCount);
    sentBytes.emplace_back(reinterpret_cast<const char*>(sent.data()), static_cast<qsizetype>(sent.size()));
    read.push_back(DecodeLogRecord(sent));
  }
  StoreOutcome stored = archive->Store(kDeviceA, read);
  ASSERT_TRUE(stored.ok) << stored.error.toStdString();
  EXPECT_EQ(stored.added, 2);
  EXPECT_EQ(archive->Store(kDeviceA, read).added, 0);  // each is still stored once

  QString error;
  const auto blobs = location_->Sql(QStringLiteral("SELECT record_bytes FROM records ORDER BY id"), {}, &error);
  ASSERT_TRUE(blobs) << error.toStdString();
  ASSERT_EQ(blobs->size(), 2);
  EXPECT_EQ((*blobs)[0].toByteArray().toHex().toStdString(), sentBytes[0].toHex().toStdString());
  EXPECT_EQ((*blobs)[1].toByteArray().toHex().toStdString(), sentBytes[1].toHex().toStdString());
  EXPECT_EQ(location_->Sql(QStringLiteral("SELECT DISTINCT step_count FROM records")), QVariantList{20});
  const auto digests = location_->Sql(QStringLiteral("SELECT digest FROM records ORDER BY id"));
  ASSERT_TRUE(digests);
  for (std::size_t i = 0; i < 2; ++i) {
    const QByteArray expected = QCryptographicHash::hash(sentBytes[i], QCryptographicHash::Sha256);
    EXPECT_EQ((*digests)[static_cast<qsizetype>(i)].toByteArray(), expected) << i;
  }
}

TEST_P(ArchiveTest, SummariesMatchHandCounts) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  StoreFixture(*archive);

  const auto days = archive->YieldByDay({});
  ASSERT_TRUE(days) << archive->lastError().toStdString();
  ASSERT_EQ(days->size(), 3u);
  const struct {
    const char* date;
    qint64 total, ok, ng, other;
  } expectedDays[] = {{"2023-04-01", 3, 1, 1, 1}, {"2023-04-02", 1, 1, 0, 0}, {"2023-04-03", 2, 1, 0, 1}};
  for (std::size_t i = 0; i < days->size(); ++i) {
    const DaySummary& day = (*days)[i];
    EXPECT_EQ(day.date.toStdString(), expectedDays[i].date);
    EXPECT_EQ(day.tally.total, expectedDays[i].total) << day.date.toStdString();
    EXPECT_EQ(day.tally.ok, expectedDays[i].ok) << day.date.toStdString();
    EXPECT_EQ(day.tally.ng, expectedDays[i].ng) << day.date.toStdString();
    EXPECT_EQ(day.tally.other, expectedDays[i].other) << day.date.toStdString();
  }
  EXPECT_DOUBLE_EQ((*days)[0].tally.yield(), 1.0 / 3.0);

  const auto models = archive->YieldByModel({});
  ASSERT_TRUE(models) << archive->lastError().toStdString();
  ASSERT_EQ(models->size(), 3u);
  EXPECT_EQ((*models)[0].slot, 0);
  EXPECT_EQ((*models)[0].name, QStringLiteral("LED-A"));
  EXPECT_EQ((*models)[0].tally.total, 3);
  EXPECT_EQ((*models)[0].tally.other, 1);
  EXPECT_EQ((*models)[1].slot, 2);
  EXPECT_EQ((*models)[1].tally.ok, 1);
  EXPECT_EQ((*models)[1].tally.other, 1);
  EXPECT_EQ((*models)[2].slot, 19);
  EXPECT_EQ((*models)[2].tally.ok, 1);

  const auto steps = archive->NgByStep({});
  ASSERT_TRUE(steps) << archive->lastError().toStdString();
  ASSERT_EQ(steps->size(), 19u);
  std::vector<std::pair<qint64, qint64>> expectedSteps(19, {1, 0});  // entries 5..18: only the 20-step record
  expectedSteps[0] = {5, 1};
  expectedSteps[1] = {4, 1};
  expectedSteps[2] = {2, 0};
  expectedSteps[3] = {2, 1};
  expectedSteps[18] = {1, 1};
  for (std::size_t i = 0; i < steps->size(); ++i) {
    EXPECT_EQ((*steps)[i].step, static_cast<int>(i) + 1);
    EXPECT_EQ(std::make_pair((*steps)[i].checked, (*steps)[i].ng), expectedSteps[i]) << "entry " << i + 1;
  }

  const auto stats = archive->Stats();
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->records, 6);
  EXPECT_EQ(stats->devices, (std::vector<ArchivedDevice>{kDeviceA, kDeviceB}));
  EXPECT_EQ(stats->firstDate, QStringLiteral("2023-04-01"));
  EXPECT_EQ(stats->lastDate, QStringLiteral("2023-04-03"));
}

// Records an administrator deletes with SQL are gone from every count, summary and list: they are those
// of an archive that holds only the records left.
TEST_P(ArchiveTest, RecordsDeletedBySqlLeaveTheSummariesOfThoseLeft) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  StoreFixture(*archive);
  ASSERT_TRUE(archive->Store(QStringLiteral("DEVICE-G"), sim::GenerateLog(sim::DefaultModels(), 3000, 5)).ok);
  const auto middle =
      location_->Sql(QStringLiteral("SELECT rec_date FROM records ORDER BY rec_date LIMIT 1 OFFSET 1500"));
  ASSERT_TRUE(middle && middle->size() == 1);
  QString error;
  // One statement of many rows, then one of a single row, then a device's last record.
  ASSERT_TRUE(location_->Sql(QStringLiteral("DELETE FROM records WHERE rec_date < ?"), {middle->front()}, &error))
      << error.toStdString();
  ASSERT_TRUE(
      location_->Sql(QStringLiteral("DELETE FROM records WHERE id = (SELECT MAX(id) FROM records)"), {}, &error))
      << error.toStdString();
  ASSERT_TRUE(location_->Sql(QStringLiteral("DELETE FROM records WHERE device = ?"), {kDeviceB}, &error))
      << error.toStdString();

  QString skip;
  QString failure;
  const std::unique_ptr<ArchiveLocation> only = ArchiveLocation::Make(GetParam(), &skip, &failure);
  ASSERT_TRUE(only) << failure.toStdString();
  const std::unique_ptr<Archive> left = Archive::Open(only->url(), &error);
  ASSERT_TRUE(left) << error.toStdString();
  const auto rows = archive->Records({}, {}, 0);
  ASSERT_TRUE(rows);
  ASSERT_GT(rows->size(), 100u);
  std::map<QString, std::vector<LogRecord>> byDevice;
  for (const ArchivedRecord& row : *rows) byDevice[row.device.name].push_back(row.record);
  for (const auto& [device, records] : byDevice) ASSERT_TRUE(left->Store(device, records).ok);

  ArchiveFilter ok;
  ok.result = ResultClass::Ok;
  ArchiveFilter named;
  named.nameText = QStringLiteral("led");
  for (const ArchiveFilter& filter : {ArchiveFilter{}, ok, named})
    EXPECT_EQ(Shown(*archive, filter), Shown(*left, filter));
  const auto stats = archive->Stats();
  const auto expected = left->Stats();
  ASSERT_TRUE(stats && expected);
  EXPECT_EQ(stats->records, static_cast<qint64>(rows->size()));
  EXPECT_EQ(stats->records, expected->records);
  EXPECT_EQ(DeviceTexts(*archive), DeviceTexts(*left));
  EXPECT_EQ(stats->firstDate, expected->firstDate);
  EXPECT_EQ(stats->lastDate, expected->lastDate);
  EXPECT_EQ(ModelTexts(*archive), ModelTexts(*left));
  // The deleted records are new again to a store.
  EXPECT_EQ(archive->Store(kDeviceB, RecordsOf(SummaryFixture(), kDeviceB)).added, 1);
}

TEST_P(ArchiveTest, FiltersNarrowSummariesAndPages) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  StoreFixture(*archive);

  ArchiveFilter slot0;
  slot0.model = ArchivedModel{0, QStringLiteral("LED-A")};
  const auto steps = archive->NgByStep(slot0);
  ASSERT_TRUE(steps);
  EXPECT_EQ(std::make_pair((*steps)[0].checked, (*steps)[0].ng), std::make_pair(qint64{3}, qint64{1}));
  EXPECT_EQ(std::make_pair((*steps)[1].checked, (*steps)[1].ng), std::make_pair(qint64{2}, qint64{1}));
  EXPECT_EQ((*steps)[2].checked, 0);

  ArchiveFilter span;
  span.from = QDate(2023, 4, 2);
  span.to = QDate(2023, 4, 3);
  span.device = kDeviceA;
  const auto days = archive->YieldByDay(span);
  ASSERT_TRUE(days);
  ASSERT_EQ(days->size(), 2u);
  EXPECT_EQ((*days)[1].date, QStringLiteral("2023-04-03"));
  EXPECT_EQ((*days)[1].tally.total, 1);

  // A name text is a part of the name, never a pattern: "_" and "%" match only themselves.
  const struct {
    QString text;
    qint64 count;
  } names[] = {{QStringLiteral("led-"), 6},
               {QStringLiteral("-c"), 2},
               {QStringLiteral("LED_"), 0},
               {QStringLiteral("%"), 0},
               {QStringLiteral("T"), 1}};
  for (const auto& name : names) {
    ArchiveFilter filter;
    filter.nameText = name.text;
    EXPECT_EQ(archive->Count(filter), name.count) << name.text.toStdString();
  }
  ArchiveFilter ok;
  ok.result = ResultClass::Ok;
  EXPECT_EQ(archive->Count(ok), 3);

  // Pages of two in a chosen order add up to the whole list in that order.
  const RecordOrder bySumDown{RecordColumn::Sum, true};
  const std::vector<LogRecord> whole = All(*archive, {}, bySumDown);
  ASSERT_EQ(whole.size(), 6u);
  for (std::size_t i = 1; i < whole.size(); ++i) EXPECT_GE(whole[i - 1].sum, whole[i].sum);
  std::vector<LogRecord> paged;
  for (qint64 offset = 0; offset < 6; offset += 2) {
    const auto page = archive->Records({}, bySumDown, 2, offset);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->size(), 2u);
    for (const ArchivedRecord& row : *page) paged.push_back(row.record);
  }
  EXPECT_EQ(paged, whole);
}

// The name filter finds a part of a model name, ASCII letters in either case and every other character
// (a full-width letter too, on either engine) as it is, never as a pattern; texts shorter than the trigram index serves
// are found all the same, and so are names first stored after the index was made.
TEST_P(ArchiveTest, NameTextFindsAPartOfTheNameInEitherCaseOfAsciiLetters) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  const QString names[] = {QStringLiteral("LED-A"),    QStringLiteral("Led-Big"),   QStringLiteral("検査ＬＥＤ用"),
                           QStringLiteral("50%_off!"), QStringLiteral("say\"hi\""), QStringLiteral("ab")};
  std::vector<LogRecord> records;
  for (std::size_t i = 0; i < std::size(names); ++i) {
    records.push_back(InspectionRecord(2023, 5, 1, static_cast<int>(i), static_cast<std::int32_t>(i),
                                       ToShiftJis(names[i]).value().c_str(), 0, 1));
  }
  ASSERT_TRUE(archive->Store(kDeviceA, records).ok);
  const struct {
    QString text;
    qint64 count;
  } cases[] = {{QStringLiteral("led"), 2},    {QStringLiteral("LE"), 2},     {QStringLiteral("d-B"), 1},
               {QStringLiteral("b"), 2},      {QStringLiteral("ＬＥＤ"), 1}, {QStringLiteral("検査"), 1},
               {QStringLiteral("査ＬＥ"), 1}, {QStringLiteral("%_o"), 1},    {QStringLiteral("%"), 1},
               {QStringLiteral("_"), 1},      {QStringLiteral("!"), 1},      {QStringLiteral("\"hi\""), 1},
               {QStringLiteral("y\"h"), 1},   {QStringLiteral("led-a-"), 0}, {QStringLiteral("xyz"), 0},
               {QStringLiteral("\""), 1},     {QStringLiteral("ｌｅｄ"), 0}, {QStringLiteral("ＬＥ"), 1}};
  for (const auto& name : cases) {
    ArchiveFilter filter;
    filter.nameText = name.text;
    EXPECT_EQ(archive->Count(filter), name.count) << name.text.toStdString();
    const auto page = archive->Records(filter, {RecordColumn::Taken, true}, 10);
    ASSERT_TRUE(page) << archive->lastError().toStdString();
    EXPECT_EQ(static_cast<qint64>(page->size()), name.count) << name.text.toStdString();
  }
  const std::vector<LogRecord> later = {InspectionRecord(2023, 5, 2, 8, 7, "NEW-LED", 0, 1)};
  ASSERT_TRUE(archive->Store(kDeviceB, later).ok);
  ArchiveFilter led;
  led.nameText = QStringLiteral("Led");
  EXPECT_EQ(archive->Count(led), 3);
}

// A name text that 600 model names contain is one condition, not a part per name (SQLite refused a
// statement of 600 parts): its count, summaries and pages are those of the records whose names contain
// it, as are those of a text that names only a few models.
TEST_P(ArchiveTest, ANameTextOfManyModelsAnswersAsAScanOfTheirRecords) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  std::vector<LogRecord> records;
  for (int i = 0; i < 600; ++i) {
    const std::string name = QStringLiteral("LED-%1").arg(i, 3, 10, QLatin1Char('0')).toStdString();
    records.push_back(InspectionRecord(2023, 5, 1 + i % 28, i % 24, i % 20, name.c_str(), i % 3, 1 + i % 19));
  }
  for (int i = 0; i < 40; ++i) records.push_back(InspectionRecord(2023, 6, 1 + i % 28, 8, i % 20, "LAMP", 0, 2));
  ASSERT_TRUE(archive->Store(kDeviceA, records).ok);
  const std::vector<LogRecord> all = All(*archive);
  const RecordOrder newestFirst{RecordColumn::Taken, true};
  const std::vector<LogRecord> ordered = All(*archive, {}, newestFirst);
  for (const QString& text :
       {QStringLiteral("led"), QStringLiteral("LED-00"), QStringLiteral("5"), QStringLiteral("Led-1")}) {
    SCOPED_TRACE(text.toStdString());
    ArchiveFilter filter;
    filter.nameText = text;
    std::vector<LogRecord> expected;
    for (const LogRecord& record : ordered) {
      if (FromShiftJis(record.ModelNameText()).contains(text, Qt::CaseInsensitive)) expected.push_back(record);
    }
    EXPECT_EQ(archive->Count(filter), static_cast<qint64>(expected.size()));
    const auto page = archive->Records(filter, newestFirst, 50, 10);
    ASSERT_TRUE(page) << archive->lastError().toStdString();
    std::vector<LogRecord> paged;
    for (const ArchivedRecord& row : *page) paged.push_back(row.record);
    EXPECT_EQ(paged, std::vector<LogRecord>(expected.begin() + std::min<std::size_t>(10, expected.size()),
                                            expected.begin() + std::min<std::size_t>(60, expected.size())));

    // The summaries are those of an archive that holds only these records.
    QString skip;
    QString failure;
    const std::unique_ptr<ArchiveLocation> only = ArchiveLocation::Make(GetParam(), &skip, &failure);
    ASSERT_TRUE(only) << failure.toStdString();
    QString error;
    const std::unique_ptr<Archive> scanned = Archive::Open(only->url(), &error);
    ASSERT_TRUE(scanned) << error.toStdString();
    ASSERT_TRUE(scanned->Store(kDeviceA, expected).ok);
    EXPECT_EQ(Shown(*archive, filter), Shown(*scanned, {}));
  }
  EXPECT_EQ(all.size(), 640u);
}

// The URL of the archive for a new role `role` that may create tables in its database and is no
// superuser; empty with `error` set when the role could not be made.
QString UrlOfPlainRole(const ArchiveLocation& location, const QString& role, QString* error) {
  if (!location.Sql(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role), {}, error) ||
      !location.Sql(QStringLiteral("GRANT CREATE ON SCHEMA public TO %1").arg(role), {}, error)) {
    return {};
  }
  QUrl url(location.url());
  url.setUserName(role);
  return url.toString();
}

// Drops a role of UrlOfPlainRole() (roles outlive the test's database), its tables the server's.
void DropRole(const ArchiveLocation& location, const QString& role) {
  QString error;
  for (const QString& statement : {QStringLiteral("REASSIGN OWNED BY %1 TO CURRENT_USER"),
                                   QStringLiteral("DROP OWNED BY %1"), QStringLiteral("DROP ROLE %1")}) {
    EXPECT_TRUE(location.Sql(statement.arg(role), {}, &error)) << error.toStdString();
  }
}

// On a server the engine's check is amcheck's where the extension is installed (each index and table);
// without it, or for a user who may not run its functions, the check says so and still holds.
TEST(ServerArchive, ACheckRunsAmcheckWhereItIsInstalled) {
  QString skip;
  QString failure;
  const std::unique_ptr<ArchiveLocation> location = ArchiveLocation::Make(Engine::Postgres, &skip, &failure);
  if (!failure.isEmpty()) FAIL() << failure.toStdString();
  if (!location) GTEST_SKIP() << skip.toStdString();
  QString error;
  const QString role = QStringLiteral("vordane_checker_%1").arg(::getpid());
  const QString plain = UrlOfPlainRole(*location, role, &error);
  ASSERT_FALSE(plain.isEmpty()) << error.toStdString();
  const auto engineCheck = [&error](const QString& url) {
    const std::unique_ptr<Archive> archive = Archive::OpenAsItIs(url, &error);
    EXPECT_TRUE(archive) << error.toStdString();
    if (!archive) return QString();
    const std::optional<ArchiveCheck> check = archive->Check({});
    EXPECT_TRUE(check && check->holds()) << archive->lastError().toStdString();
    return check ? check->engineCheck : QString();
  };
  {
    const std::unique_ptr<Archive> archive = Archive::Open(plain, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    ASSERT_TRUE(archive->Store(kDeviceA, RecordsOf(SummaryFixture(), kDeviceA)).ok);
  }
  EXPECT_TRUE(engineCheck(location->url()).startsWith(QStringLiteral("PostgreSQL: amcheck がないため、表をすべて読み通して確かめました")));
  if (!location->Sql(QStringLiteral("CREATE EXTENSION amcheck"), {}, &error)) GTEST_SKIP() << "no amcheck: " << error.toStdString();
  const auto indexes = location->Sql(QStringLiteral(
      "SELECT COUNT(*) FROM pg_index i JOIN pg_class t ON t.oid = i.indrelid JOIN pg_class c ON c.oid = i.indexrelid "
      "JOIN pg_am a ON a.oid = c.relam WHERE a.amname = 'btree' AND t.relnamespace = 'public'::regnamespace"));
  ASSERT_TRUE(indexes);
  EXPECT_EQ(engineCheck(location->url()),
            QStringLiteral("PostgreSQL の amcheck（索引 %1、表 9）").arg(indexes->constFirst().toLongLong()));
  EXPECT_TRUE(engineCheck(plain).endsWith(QStringLiteral("件は点検できませんでした")));
  DropRole(*location, role);
}

// A user who may not create pg_trgm in the archive's database (no CREATE on it) still gets the archive
// and the same name filter, without the name index: the model names are read one by one.
TEST(ServerArchive, WithoutPgTrgmTheNameFilterAnswersAlike) {
  QString skip;
  QString failure;
  const std::unique_ptr<ArchiveLocation> location = ArchiveLocation::Make(Engine::Postgres, &skip, &failure);
  if (!failure.isEmpty()) FAIL() << failure.toStdString();
  if (!location) GTEST_SKIP() << skip.toStdString();
  QString error;
  const QString role = QStringLiteral("vordane_plain_%1").arg(::getpid());
  const QString url = UrlOfPlainRole(*location, role, &error);
  ASSERT_FALSE(url.isEmpty()) << error.toStdString();
  {
    const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    EXPECT_EQ(location->Sql(QStringLiteral("SELECT version FROM schema_version")), QVariantList{kArchiveSchemaVersion});
    for (const QString& device : {kDeviceA, kDeviceB}) {
      ASSERT_TRUE(archive->Store(device, RecordsOf(SummaryFixture(), device)).ok);
    }
    for (const auto& [text, count] : {std::pair{QStringLiteral("led-"), 6}, std::pair{QStringLiteral("-C"), 2},
                                      std::pair{QStringLiteral("ed-t"), 1}, std::pair{QStringLiteral("x"), 0}}) {
      ArchiveFilter filter;
      filter.nameText = text;
      EXPECT_EQ(archive->Count(filter), count) << text.toStdString();
    }
  }
  EXPECT_EQ(location->Sql(QStringLiteral("SELECT COUNT(*) FROM pg_extension WHERE extname = 'pg_trgm'")),
            QVariantList({0}));
  EXPECT_EQ(location->Sql(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'record_models_by_name'")),
            QVariantList({0}));
  DropRole(*location, role);
}

// An export reads the records a page at a time, each page after the last record of the one before: the
// pages add up to the whole list in each order, ties (of a result, of a device) included, and so do the
// window's pages by offset; also for a name text that names several models, whose pages are merged.
TEST_P(ArchiveTest, PagesAfterTheLastRecordAddUpToTheWholeListInEachOrder) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  ASSERT_TRUE(archive->Store(kDeviceA, sim::GenerateLog(sim::DefaultModels(), 1200, 5)).ok);
  ASSERT_TRUE(archive->Store(kDeviceB, sim::GenerateLog(sim::DefaultModels(), 700, 6)).ok);
  ArchiveFilter ng;
  ng.result = ResultClass::Ng;
  const RecordOrder orders[] = {{RecordColumn::Taken, false},
                                {RecordColumn::Taken, true},
                                {RecordColumn::Result, false},
                                {RecordColumn::Device, true},
                                {RecordColumn::ModelName, false}};
  ArchiveFilter named;  // the names of three models: pages merged from three
  named.nameText = QStringLiteral("パイロット灯");
  for (const ArchiveFilter& filter : {ArchiveFilter{}, ng, named}) {
    for (const RecordOrder& order : orders) {
      SCOPED_TRACE(static_cast<int>(order.column) * 2 + (order.descending ? 1 : 0));
      const auto whole = archive->Records(filter, order, 0);
      ASSERT_TRUE(whole);
      std::vector<qint64> expected;
      for (const ArchivedRecord& row : *whole) expected.push_back(row.id);
      EXPECT_FALSE(expected.empty());
      std::vector<qint64> paged;
      int pages = 0;
      ASSERT_TRUE(archive->ForEachPage(filter, order, 300, [&](const std::vector<ArchivedRecord>& page) {
        ++pages;
        for (const ArchivedRecord& row : page) paged.push_back(row.id);
        return true;
      })) << archive->lastError().toStdString();
      EXPECT_EQ(paged, expected);
      EXPECT_EQ(pages, static_cast<int>((expected.size() + 299) / 300));
      std::vector<qint64> offsetPages;  // as the window fetches them
      for (qint64 offset = 0; offset < static_cast<qint64>(expected.size()); offset += 250) {
        const auto page = archive->Records(filter, order, 250, offset);
        ASSERT_TRUE(page) << archive->lastError().toStdString();
        for (const ArchivedRecord& row : *page) offsetPages.push_back(row.id);
      }
      EXPECT_EQ(offsetPages, expected);
      // A page that runs past the last record, and one that starts past it.
      const auto size = static_cast<qint64>(expected.size());
      const auto last = archive->Records(filter, order, 7, size - 3);
      ASSERT_TRUE(last) << archive->lastError().toStdString();
      std::vector<qint64> lastIds;
      for (const ArchivedRecord& row : *last) lastIds.push_back(row.id);
      EXPECT_EQ(lastIds, std::vector<qint64>(expected.end() - 3, expected.end()));
      EXPECT_EQ(archive->Records(filter, order, 7, size).value_or(std::vector<ArchivedRecord>(1)).size(), 0u);
    }
  }
}

// A stopped export and one whose file cannot be written leave what was at the path as it was, and no
// temporary file; one of no record is the header alone.
TEST_P(ArchiveTest, AStoppedOrFailedExportLeavesThePathAsItWas) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  ASSERT_TRUE(archive->Store(kDeviceA, sim::GenerateLog(sim::DefaultModels(), 2100, 5)).ok);
  const RecordFileFormat ids{[](const ArchivedRecord* first) { return std::string(first ? "ids\n" : "none\n"); },
                             [](std::string& out, const std::vector<ArchivedRecord>& page) {
                               for (const ArchivedRecord& row : page) out += std::to_string(row.id) + "\n";
                             }};
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.csv"));
  {
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::WriteOnly));
    before.write("before");
  }
  const auto readBack = [&path] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  QStringList updates;
  const ExportOutcome stopped = ExportRecords(*archive, {}, {}, path, ids, [&updates](qint64 done, qint64 total) {
    updates.append(QStringLiteral("%1/%2").arg(done).arg(total));
    return done < 2000;
  });
  EXPECT_EQ(stopped.result, ExportOutcome::Result::Stopped);
  EXPECT_EQ(updates, QStringList({QStringLiteral("0/2100"), QStringLiteral("1000/2100"), QStringLiteral("2000/2100")}));
  EXPECT_EQ(readBack(), QByteArray("before"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("out.csv")}));

  const ExportOutcome missing =
      ExportRecords(*archive, {}, {}, dir.filePath(QStringLiteral("no/such/folder.csv")), ids, {});
  EXPECT_EQ(missing.result, ExportOutcome::Result::FileFailed);
  EXPECT_TRUE(missing.message.contains(QStringLiteral("no/such/folder.csv"))) << missing.message.toStdString();

  ArchiveFilter nothing;
  nothing.nameText = QStringLiteral("no such model");
  EXPECT_EQ(ExportRecords(*archive, nothing, {}, path, ids, {}).result, ExportOutcome::Result::Written);
  EXPECT_EQ(readBack(), QByteArray("none\n"));
  EXPECT_EQ(ExportRecords(*archive, {}, {}, path, ids, {}).result, ExportOutcome::Result::Written);
  EXPECT_EQ(readBack().count('\n'), 2101);
}

// Another program stores records while an export runs, between its pages: the file holds the records
// of the moment the export began, each once, and says so in its count; the next export has them all.
TEST_P(ArchiveTest, AnExportWhileAnotherProgramStoresWritesTheArchiveOfOneMoment) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  ASSERT_TRUE(archive->Store(kDeviceA, sim::GenerateLog(sim::DefaultModels(), 2500, 5)).ok);
  const std::unique_ptr<Archive> other = Open();
  ASSERT_TRUE(other);
  const RecordFileFormat ids{[](const ArchivedRecord*) { return std::string(); },
                             [](std::string& out, const std::vector<ArchivedRecord>& page) {
                               for (const ArchivedRecord& row : page) out += std::to_string(row.id) + "\n";
                             }};
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.txt"));
  const auto exported = [&path] {
    QFile file(path);
    std::vector<qint64> read;
    if (!file.open(QIODevice::ReadOnly)) return read;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (!line.isEmpty()) read.push_back(line.toLongLong());
    }
    std::sort(read.begin(), read.end());
    return read;
  };
  const auto storedIds = [this] {
    std::vector<qint64> stored;
    for (const QVariant& id : location_->Sql(QStringLiteral("SELECT id FROM records")).value_or(QVariantList()))
      stored.push_back(id.toLongLong());
    std::sort(stored.begin(), stored.end());
    return stored;
  };
  const std::vector<qint64> before = storedIds();
  ASSERT_EQ(before.size(), 2500u);
  std::vector<qint64> totals;
  const ExportOutcome outcome = ExportRecords(*archive, {}, {}, path, ids, [&](qint64 done, qint64 total) {
    totals.push_back(total);
    // Records of every date, stored whole by another program after the first page.
    if (done == 1000) {
      EXPECT_TRUE(other->Store(kDeviceB, sim::GenerateLog(sim::DefaultModels(), 700, 6)).ok);
    }
    return true;
  });
  ASSERT_EQ(outcome.result, ExportOutcome::Result::Written) << outcome.message.toStdString();
  EXPECT_EQ(exported(), before);
  EXPECT_EQ(totals.back(), 2500);
  ASSERT_EQ(storedIds().size(), 3200u);
  ASSERT_EQ(ExportRecords(*archive, {}, {}, path, ids, {}).result, ExportOutcome::Result::Written);
  EXPECT_EQ(exported(), storedIds());
}

// A filter's choice is what the rows show: a result is OK, NG or any other code, and a model is its slot
// and its name (a slot holds another model when the device's spec set changed).
TEST_P(ArchiveTest, EachFilterSelectsTheRecordsItsChoiceShows) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  StoreFixture(*archive);
  const std::vector<LogRecord> renamed = {InspectionRecord(2023, 4, 2, 9, 0, "LED-A2", 7, 2),
                                          InspectionRecord(2023, 4, 2, 10, 0, "LED-A2", -1, 2)};
  ASSERT_TRUE(archive->Store(kDeviceA, renamed).ok);

  const ArchivedModel ledA{0, QStringLiteral("LED-A")};
  const ArchivedModel ledA2{0, QStringLiteral("LED-A2")};
  struct Case {
    const char* name;
    std::optional<ResultClass> result;
    std::optional<ArchivedModel> model;
    qint64 count;
  };
  const Case cases[] = {
      {"OK", ResultClass::Ok, std::nullopt, 3},
      {"NG", ResultClass::Ng, std::nullopt, 1},
      {"other: codes 2, 3, 7 and -1", ResultClass::Other, std::nullopt, 4},
      {"slot 0 as LED-A", std::nullopt, ledA, 3},
      {"slot 0 as LED-A2", std::nullopt, ledA2, 2},
      {"slot 0 without a name", std::nullopt, ArchivedModel{0, QString()}, 0},
      {"slot 2 as LED-C", std::nullopt, ArchivedModel{2, QStringLiteral("LED-C")}, 2},
      {"slot 19 as LED-T", std::nullopt, ArchivedModel{19, QStringLiteral("LED-T")}, 1},
      {"LED-A, other", ResultClass::Other, ledA, 1},
      {"LED-A2, other", ResultClass::Other, ledA2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveFilter filter;
    filter.result = c.result;
    filter.model = c.model;
    EXPECT_EQ(archive->Count(filter), c.count);
    const auto rows = archive->Records(filter, {}, 0);
    ASSERT_TRUE(rows) << archive->lastError().toStdString();
    EXPECT_EQ(static_cast<qint64>(rows->size()), c.count);
    for (const ArchivedRecord& row : *rows) {
      const ArchivedModel model{row.record.modelIndex, QString::fromLatin1(row.record.ModelNameText())};
      EXPECT_EQ(c.result.value_or(ResultClassOf(row.record.result)), ResultClassOf(row.record.result))
          << row.record.result;
      EXPECT_EQ(c.model.value_or(model), model);
    }
    const auto days = archive->YieldByDay(filter);
    ASSERT_TRUE(days);
    qint64 summed = 0;
    for (const DaySummary& day : *days) summed += day.tally.total;
    EXPECT_EQ(summed, c.count);
  }
  // A summary by model has one row per slot and name.
  const auto models = archive->YieldByModel({});
  ASSERT_TRUE(models);
  QStringList rows;
  for (const ModelSummary& model : *models)
    rows.append(QStringLiteral("%1 %2 %3").arg(model.slot).arg(model.name).arg(model.tally.total));
  EXPECT_EQ(rows, QStringList({QStringLiteral("0 LED-A 3"), QStringLiteral("0 LED-A2 2"), QStringLiteral("2 LED-C 2"),
                               QStringLiteral("19 LED-T 1")}));
}

// Two devices of one name are two devices when their ports reported different serial numbers: each
// keeps the same records of its own, is listed, and is chosen alone. A name alone is the device that
// reported none.
TEST_P(ArchiveTest, DevicesOfOneNameAreToldApartByTheirSerialNumbers) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  const std::vector<LogRecord> log = sim::GenerateLog(sim::DefaultModels(), 5, 9);
  const ArchivedDevice first(QStringLiteral("LINE-1"), QStringLiteral("SN-A"));
  const ArchivedDevice second(QStringLiteral("LINE-1"), QStringLiteral("SN-B"));
  const ArchivedDevice unnumbered(QStringLiteral("LINE-1"));
  for (const ArchivedDevice& device : {first, second, unnumbered}) EXPECT_EQ(archive->Store(device, log).added, 5);
  EXPECT_EQ(archive->Store(first, log).added, 0);
  EXPECT_EQ(archive->Count({}), 15);
  EXPECT_EQ(archive->Devices(), (std::vector<ArchivedDevice>{unnumbered, first, second}));
  EXPECT_EQ(DeviceTexts(*archive),
            QStringList({QStringLiteral("LINE-1"), QStringLiteral("LINE-1 (SN-A)"), QStringLiteral("LINE-1 (SN-B)")}));
  for (const ArchivedDevice& device : {first, second, unnumbered}) {
    SCOPED_TRACE(DeviceText(device).toStdString());
    ArchiveFilter filter;
    filter.device = device;
    const auto rows = archive->Records(filter, {}, 0);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 5u);
    for (const ArchivedRecord& row : *rows) EXPECT_EQ(row.device, device);
  }
}

// A device whose clock was never set sends dates and times that are none: they are counted together
// as one unknown day, fall in no date range, and keep their bytes.
TEST_P(ArchiveTest, RecordsWithoutARealDateOrTimeAreCountedAsOneUnknownDay) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  struct Case {
    const char* name;
    int year, month, day, hour, minute, second;
    bool real;
  };
  const Case cases[] = {
      {"a day", 2023, 4, 1, 8, 0, 0, true},
      {"29 February of a leap year", 2024, 2, 29, 23, 59, 59, true},
      {"month 13, day 45", 2026, 13, 45, 8, 0, 0, false},
      {"29 February of another year", 2023, 2, 29, 8, 0, 0, false},
      {"31 April", 2023, 4, 31, 8, 0, 0, false},
      {"month 0", 2023, 0, 10, 8, 0, 0, false},
      {"day 0", 2023, 5, 0, 8, 0, 0, false},
      {"hour 24", 2023, 4, 1, 24, 0, 0, false},
      {"minute 60", 2023, 4, 1, 8, 60, 0, false},
      {"second -1", 2023, 4, 1, 8, 0, -1, false},
      {"year 0", 0, 1, 1, 8, 0, 0, false},
      {"1980, the device's year 0", 1980, 6, 15, 8, 0, 0, false},
      {"1979", 1979, 6, 15, 8, 0, 0, false},
      {"1981, the device's year 1", 1981, 1, 1, 0, 0, 0, true},
      {"year 10000", 10000, 1, 1, 8, 0, 0, false},
  };
  std::vector<LogRecord> log;
  for (const Case& c : cases) {
    LogRecord record = InspectionRecord(c.year, c.month, c.day, c.hour, 0, "LED-A", c.real ? 0 : 1, 2);
    record.minute = static_cast<std::int16_t>(c.minute);
    record.second = static_cast<std::int16_t>(c.second);
    log.push_back(record);
  }
  const StoreOutcome stored = archive->Store(kDeviceA, log);
  ASSERT_TRUE(stored.ok) << stored.error.toStdString();
  EXPECT_EQ(archive->Count({}), static_cast<qint64>(std::size(cases)));

  const auto days = archive->YieldByDay({});
  ASSERT_TRUE(days) << archive->lastError().toStdString();
  QStringList summary;
  for (const DaySummary& day : *days)
    summary.append(QStringLiteral("%1 %2/%3").arg(day.date).arg(day.tally.ok).arg(day.tally.total));
  EXPECT_EQ(summary, QStringList({QStringLiteral("1981-01-01 1/1"), QStringLiteral("2023-04-01 1/1"),
                                  QStringLiteral("2024-02-29 1/1"), QStringLiteral("日付不明 0/12")}));

  const auto stats = archive->Stats();
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->firstDate, QStringLiteral("1981-01-01"));
  EXPECT_EQ(stats->lastDate, QStringLiteral("2024-02-29"));
  ArchiveFilter from;
  from.from = QDate(1, 1, 1);
  ArchiveFilter to;
  to.to = QDate(9999, 12, 31);
  ArchiveFilter both = from;
  both.to = to.to;
  for (const ArchiveFilter& range : {from, to, both}) EXPECT_EQ(archive->Count(range), 3);
  const auto sortedBytes = [](const std::vector<LogRecord>& records) {
    std::vector<LogRecordBytes> bytes;
    for (const LogRecord& record : records) bytes.push_back(EncodeLogRecord(record));
    std::sort(bytes.begin(), bytes.end());
    return bytes;
  };
  EXPECT_EQ(sortedBytes(All(*archive)), sortedBytes(log)) << "every record is kept as it came";
}

// The records without a real date are counted as one unknown day, the devices and models an archive
// holds are listed, and stores of the same records again meet their key; a device's serial number tells
// it apart from one of the same name without, and a store without a read keeps no last read.
TEST_P(ArchiveTest, UndatedRecordsAreOneDayAndTheDevicesAndModelsAreListed) {
  const std::vector<LogRecord> undated = {
      InspectionRecord(2026, 13, 45, 8, 0, "LED-A", 0, 1), InspectionRecord(2023, 2, 29, 8, 0, "LED-A", 1, 1),
      InspectionRecord(2023, 4, 31, 8, 0, "LED-A", 0, 1),  InspectionRecord(2023, 4, 30, 24, 0, "LED-A", 0, 1),
      InspectionRecord(2024, 2, 29, 8, 0, "LED-A", 0, 1),  InspectionRecord(2023, 12, 31, 23, 0, "LED-A", 0, 1),
      InspectionRecord(1980, 1, 1, 0, 0, "LED-A", 1, 1)};  // the device's year 0: its clock never set
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  StoreFixture(*archive);
  ASSERT_TRUE(archive->Store(kDeviceB, undated).ok);
  EXPECT_EQ(All(*archive).size(), 13u);
  const auto days = archive->YieldByDay({});
  ASSERT_TRUE(days) << archive->lastError().toStdString();
  QStringList dayTotals;
  for (const DaySummary& day : *days) dayTotals.append(QStringLiteral("%1 %2").arg(day.date).arg(day.tally.total));
  EXPECT_EQ(dayTotals, QStringList({QStringLiteral("2023-04-01 3"), QStringLiteral("2023-04-02 1"),
                                    QStringLiteral("2023-04-03 2"), QStringLiteral("2023-12-31 1"),
                                    QStringLiteral("2024-02-29 1"), QStringLiteral("日付不明 5")}));
  EXPECT_EQ(archive->Stats()->firstDate, QStringLiteral("2023-04-01"));
  EXPECT_TRUE(archive->Check({})->holds());
  const auto steps = archive->NgByStep({});
  ASSERT_TRUE(steps) << archive->lastError().toStdString();
  EXPECT_EQ(std::make_pair((*steps)[0].checked, (*steps)[0].ng), std::make_pair(qint64{5}, qint64{1}));
  EXPECT_EQ((*steps)[3].ng, 1);
  EXPECT_EQ((*steps)[18].ng, 1);
  EXPECT_EQ(DeviceTexts(*archive), QStringList({kDeviceA, kDeviceB}));
  EXPECT_EQ(ModelTexts(*archive),
            QStringList({QStringLiteral("0 LED-A"), QStringLiteral("2 LED-C"), QStringLiteral("19 LED-T")}));
  // Stores that were no read leave nothing to build on.
  EXPECT_EQ(archive->LastRead(kDeviceB).value_or(StoredRead{QByteArray(1, 'x')}).count(), 0);
  ArchiveFilter named;
  named.nameText = QStringLiteral("ed-t");
  EXPECT_EQ(archive->Count(named), 1);

  EXPECT_EQ(archive->Store(kDeviceA, RecordsOf(SummaryFixture(), kDeviceA)).added, 0);
  EXPECT_EQ(archive->Store(kDeviceB, undated).added, 0);
  EXPECT_EQ(
      archive->Store(ArchivedDevice(kDeviceA, QStringLiteral("SN-1")), RecordsOf(SummaryFixture(), kDeviceA)).added, 5);
  const LogRecord renamed = InspectionRecord(2023, 4, 4, 8, 2, "LED-C2", 0, 3);
  EXPECT_EQ(archive->Store(QStringLiteral("DEVICE-C"), std::vector<LogRecord>{renamed}).added, 1);
  EXPECT_EQ(DeviceTexts(*archive),
            QStringList({kDeviceA, QStringLiteral("DEVICE-A (SN-1)"), kDeviceB, QStringLiteral("DEVICE-C")}));
  EXPECT_EQ(ModelTexts(*archive), QStringList({QStringLiteral("0 LED-A"), QStringLiteral("2 LED-C"),
                                               QStringLiteral("2 LED-C2"), QStringLiteral("19 LED-T")}));
  EXPECT_TRUE(archive->Check({})->holds());
}

// A read is stored with its records in one transaction: LastRead() gives exactly its records in order
// (a repeated record too), a read that builds on it adds only its new records, and a store that fails
// leaves both the records and the last read as they were.
TEST_P(ArchiveTest, AReadIsStoredWithItsRecordsAsTheDevicesLastRead) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  const ArchivedDevice device(kDeviceA, QStringLiteral("SN-1"));
  std::vector<LogRecord> log = sim::GenerateLog(sim::DefaultModels(), 120, 3);
  log[7] = log[6];  // a repeat is stored once, but the read keeps both positions
  const auto bytesOf = [](std::span<const LogRecord> records) {
    QByteArray bytes;
    for (const LogRecord& record : records) {
      const LogRecordBytes image = EncodeLogRecord(record);
      bytes.append(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
    }
    return bytes;
  };
  EXPECT_EQ(archive->LastRead(device).value_or(StoredRead{QByteArray(1, 'x')}).count(), 0);
  const std::span<const LogRecord> first(log.data(), 100);
  StoreOutcome stored = archive->StoreRead(device, first);
  ASSERT_TRUE(stored.ok) << stored.error.toStdString();
  EXPECT_EQ(stored.added, 99);
  std::optional<StoredRead> read = archive->LastRead(device);
  ASSERT_TRUE(read) << archive->lastError().toStdString();
  EXPECT_EQ(read->count(), 100);
  EXPECT_EQ(read->bytes, bytesOf(first));
  EXPECT_EQ(archive->LastRead(ArchivedDevice(kDeviceA))->count(), 0) << "another device's";

  stored = archive->StoreRead(device, log);
  ASSERT_TRUE(stored.ok) << stored.error.toStdString();
  EXPECT_EQ(stored.added, 20);
  EXPECT_EQ(archive->LastRead(device)->bytes, bytesOf(log));
  EXPECT_EQ(archive->Count({}), 119);

  // The last read's table gone: the store fails when the records are in, and they go with it.
  QString error;
  ASSERT_TRUE(location_->Sql(QStringLiteral("ALTER TABLE device_reads RENAME TO device_reads_away"), {}, &error))
      << error.toStdString();
  const std::vector<LogRecord> more = sim::GenerateLog(sim::DefaultModels(), 10, 9);
  EXPECT_FALSE(archive->StoreRead(device, more).ok);
  EXPECT_EQ(archive->Count({}), 119);
  ASSERT_TRUE(location_->Sql(QStringLiteral("ALTER TABLE device_reads_away RENAME TO device_reads"), {}, &error))
      << error.toStdString();
  EXPECT_EQ(archive->LastRead(device)->bytes, bytesOf(log));
}

// A record that another program stored with other than 700 bytes makes a query that meets it fail
// whole, naming the archive and the record, instead of being left out of the answer.
TEST_P(ArchiveTest, AStoredRecordOfTheWrongSizeFailsTheQueryThatMeetsIt) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  StoreFixture(*archive);
  QString error;
  ASSERT_TRUE(location_->Sql(
      QStringLiteral("UPDATE records SET record_bytes = ? WHERE id = (SELECT MIN(id) FROM records WHERE result = 1)"),
      {QByteArray(699, 'x')}, &error))
      << error.toStdString();
  EXPECT_FALSE(archive->Records({}, {RecordColumn::Taken}, 0));
  const QString said = archive->lastError();
  // Named as a damaged digest's record is: its device, date and time.
  EXPECT_EQ(said, archive->name() + QStringLiteral(": 検査履歴が壊れています: 記録 %1（装置 DEVICE-A、2023-04-01 09:00:00）が 699 "
                                                   "バイトです（記録は 700 バイト）")
                                        .arg(location_->Sql(QStringLiteral("SELECT MIN(id) FROM records WHERE result = 1"))
                                                 ->value(0)
                                                 .toLongLong()));
  EXPECT_FALSE(archive->name().isEmpty());
  ArchiveFilter ok;
  ok.result = ResultClass::Ok;
  EXPECT_EQ(archive->Records(ok, {RecordColumn::Taken}, 0).value_or(std::vector<ArchivedRecord>{}).size(), 3u);
  EXPECT_EQ(archive->Count({}), 6);
}

// A record whose stored bytes were changed behind the program (its digest and columns as they were) is
// handed out nowhere: a page, every page of an export and the export itself fail, naming the record and
// saying that the archive is damaged, also for a change in bytes that the CSV does not print; what a
// filter leaves out of it is read as before, and the bytes put back are read again.
TEST_P(ArchiveTest, BytesThatAreNotThoseOfTheirDigestAreHandedOutNowhere) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  StoreFixture(*archive);
  QString error;
  const auto found = location_->Sql(QStringLiteral("SELECT id FROM records WHERE result = 1"), {}, &error);
  ASSERT_TRUE(found && found->size() == 1) << error.toStdString();
  const qint64 id = found->constFirst().toLongLong();
  const QString expected = archive->name() + QStringLiteral(": 検査履歴が壊れています: 記録 %1（装置 DEVICE-A、2023-04-01 "
                                                            "09:00:00）のバイトが保存したときの SHA-256 と一致しません")
                                                 .arg(id);
  const RecordFileFormat ids{[](const ArchivedRecord*) { return std::string("ids\n"); },
                             [](std::string& out, const std::vector<ArchivedRecord>& page) {
                               for (const ArchivedRecord& row : page) out += std::to_string(row.id) + "\n";
                             }};
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.csv"));
  const struct {
    const char* what;
    std::initializer_list<std::pair<int, unsigned char>> flips;
  } cases[] = {
      {"one bit of count and one byte of current[1]", {{684, 0x01}, {16, 0xFF}}},
      {"the upper voltage limit of entry 19, which no CSV prints", {{332 + 19 * 8 + 4, 0x80}}},
      {"the reserved bytes", {{699, 0x01}}},
  };
  ArchiveFilter ok;
  ok.result = ResultClass::Ok;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(FlipRecordBits(location_->url(), id, c.flips, &error)) << error.toStdString();
    EXPECT_FALSE(archive->Records({}, {RecordColumn::Taken}, 0));
    EXPECT_EQ(archive->lastError().toStdString(), expected.toStdString());
    EXPECT_FALSE(archive->Records({}, {RecordColumn::Taken}, 2, 1));  // a page after the first
    EXPECT_EQ(archive->lastError().toStdString(), expected.toStdString());
    int pages = 0;
    EXPECT_FALSE(archive->ForEachPage({}, {}, 1, [&pages](const std::vector<ArchivedRecord>& page) {
      pages += 1;
      for (const ArchivedRecord& row : page) EXPECT_NE(row.record.result, 1);
      return true;
    }));
    EXPECT_EQ(archive->lastError().toStdString(), expected.toStdString());
    const ExportOutcome exported = ExportRecords(*archive, {}, {}, path, ids, {});
    EXPECT_EQ(exported.result, ExportOutcome::Result::ArchiveFailed);
    EXPECT_EQ(exported.message.toStdString(), expected.toStdString());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(archive->Records(ok, {RecordColumn::Taken}, 0).value_or(std::vector<ArchivedRecord>{}).size(), 3u);
    ASSERT_TRUE(FlipRecordBits(location_->url(), id, c.flips, &error)) << error.toStdString();
    EXPECT_EQ(All(*archive).size(), 6u);
  }
}

// Summary and list rows that no store makes, written by another program, are refused, never shown as
// figures; a summary's date that is no real day is the unknown day, as the store would have kept it.
TEST_P(ArchiveTest, RowsThatNoStoreMakesAreRefusedAndADateNotRealIsTheUnknownDay) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  StoreFixture(*archive);
  QString error;
  ASSERT_TRUE(location_->Sql(QStringLiteral("UPDATE record_days SET rec_date = '2023-13-45' WHERE rec_date = '2023-04-02'"),
                             {}, &error))
      << error.toStdString();
  QStringList days;
  for (const DaySummary& day : archive->YieldByDay({}).value_or(std::vector<DaySummary>{}))
    days.append(QStringLiteral("%1 %2").arg(day.date).arg(day.tally.total));
  EXPECT_EQ(days, QStringList({QStringLiteral("2023-04-01 3"), QStringLiteral("2023-04-03 2"), QStringLiteral("日付不明 1")}));

  ASSERT_TRUE(location_->Sql(QStringLiteral("UPDATE record_days SET records = -3 WHERE device = 'DEVICE-B'"), {}, &error))
      << error.toStdString();
  EXPECT_FALSE(archive->YieldByDay({}));
  EXPECT_EQ(archive->lastError().toStdString(),
            (archive->name() + QStringLiteral(": 集計の件数（全 -2 件、OK -3 件、NG 0 件）は、記録から数えた値ではありえません"))
                .toStdString());
  EXPECT_FALSE(archive->YieldByModel({}));
  EXPECT_FALSE(archive->NgByStep({}));
  ArchiveFilter b;
  b.device = ArchivedDevice(kDeviceB);
  EXPECT_FALSE(archive->Count(b));
  if (GetParam() != Engine::Sqlite) return;  // a server's column holds 32 bits only
  for (const char* table : {"records", "record_models"}) {
    ASSERT_TRUE(location_->Sql(
        QStringLiteral("UPDATE %1 SET model_slot = 4294967298 WHERE model_name = 'LED-T'").arg(QString::fromLatin1(table)),
        {}, &error))
        << error.toStdString();
  }
  EXPECT_FALSE(archive->Models());
  EXPECT_TRUE(archive->lastError().endsWith(QStringLiteral(": 機種の番号 4294967298は、記録から数えた値ではありえません")))
      << archive->lastError().toStdString();
}

// A check reads every record and finds each kind of damage done behind the program's back, naming what
// it concerns, one finding each; it changes nothing, and the archive put back holds again.
TEST_P(ArchiveTest, ACheckFindsEachKindOfDamageAndChangesNothing) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  StoreFixture(*archive);
  const ArchivedDevice reader(kDeviceA, QStringLiteral("SN-1"));
  ASSERT_TRUE(archive->StoreRead(reader, sim::GenerateLog(sim::DefaultModels(), 30, 4)).ok);
  const auto checked = [&archive] {
    const std::optional<ArchiveCheck> check = archive->Check({});
    EXPECT_TRUE(check) << archive->lastError().toStdString();
    return check.value_or(ArchiveCheck{});
  };
  const ArchiveCheck whole = checked();
  EXPECT_TRUE(whole.holds()) << QStringList(whole.findings.begin(), whole.findings.end()).join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(whole.records, 36);
  EXPECT_GT(whole.summaryRows, 6);
  EXPECT_FALSE(whole.engineCheck.isEmpty());

  QString error;
  const auto idOf = [this, &error](const char* condition) {
    const auto found = location_->Sql(QStringLiteral("SELECT id FROM records WHERE %1").arg(QString::fromLatin1(condition)), {}, &error);
    EXPECT_TRUE(found && found->size() == 1) << error.toStdString() << condition;
    return found && found->size() == 1 ? found->constFirst().toLongLong() : -1;
  };
  const qint64 ng = idOf("result = 1 AND device_serial = ''");
  const qint64 code3 = idOf("result = 3 AND device_serial = ''");
  const qint64 b = idOf("device = 'DEVICE-B'");
  const auto sql = [this, &error](const QString& statement, const QVariantList& values = {}) {
    EXPECT_TRUE(location_->Sql(statement, values, &error)) << error.toStdString() << statement.toStdString();
  };
  const QByteArray bBytes = location_->Sql(QStringLiteral("SELECT record_bytes FROM records WHERE id = ?"), {b})->value(0).toByteArray();
  const QByteArray lastRead = location_->Sql(QStringLiteral("SELECT records FROM device_reads"))->value(0).toByteArray();
  // The last read with a byte of its third record changed and its digest made again to match.
  const auto rewriteLastRead = [&sql](const QByteArray& read) {
    sql(QStringLiteral("UPDATE device_reads SET records = ?, records_sha256 = ?"),
        {read, QCryptographicHash::hash(read, QCryptographicHash::Sha256)});
  };
  QByteArray forged = lastRead;
  forged[2 * 700 + 100] = static_cast<char>(forged[2 * 700 + 100] ^ 0x01);
  const struct {
    const char* what;
    std::function<void()> damage;
    std::function<void()> repair;
    QString finding;
    QStringList alsoFound = {};  // a damage that several rows show
  } cases[] = {
      {"bytes of a record",
       [&] { EXPECT_TRUE(FlipRecordBits(location_->url(), ng, {{684, 0x01}}, &error)) << error.toStdString(); },
       [&] { EXPECT_TRUE(FlipRecordBits(location_->url(), ng, {{684, 0x01}}, &error)) << error.toStdString(); },
       QStringLiteral("検査履歴が壊れています: 記録 %1（装置 DEVICE-A、2023-04-01 09:00:00）のバイトが保存したときの "
                      "SHA-256 と一致しません")
           .arg(ng)},
      {"a record of 699 bytes",
       [&] { sql(QStringLiteral("UPDATE records SET record_bytes = ? WHERE id = ?"), {bBytes.left(699), b}); },
       [&] { sql(QStringLiteral("UPDATE records SET record_bytes = ? WHERE id = ?"), {bBytes, b}); },
       QStringLiteral("検査履歴が壊れています: 記録 %1（装置 DEVICE-B、2023-04-03 12:00:00）が 699 バイトです（記録は 700 "
                      "バイト）")
           .arg(b)},
      {"a query column",
       [&] { sql(QStringLiteral("UPDATE records SET record_count = 42 WHERE id = ?"), {code3}); },
       [&] { sql(QStringLiteral("UPDATE records SET record_count = 3 WHERE id = ?"), {code3}); },
       QStringLiteral("記録 %1（装置 DEVICE-A、2023-04-03 08:00:00）の列がバイトと合いません: record_count（列 42、"
                      "バイトでは 3）")
           .arg(code3)},
      {"a day summary",
       [&] { sql(QStringLiteral("UPDATE record_days SET records = records + 2 WHERE rec_date = '2023-04-02'")); },
       [&] { sql(QStringLiteral("UPDATE record_days SET records = records - 2 WHERE rec_date = '2023-04-02'")); },
       QStringLiteral("集計（2023-04-02、装置 DEVICE-A、機種 3: LED-C、結果 0、工程 5 件、NG の工程 5）が記録と合いません"
                      "（記録 1 件、集計 3 件）")},
      {"a step summary by day and its month",
       [&] {
         sql(QStringLiteral("UPDATE step_days SET n = n + 1000 WHERE rec_date = '2023-04-02' AND entry = 1"));
         sql(QStringLiteral("UPDATE step_months SET below = below + 1000 WHERE rec_month = '2023-04' AND "
                            "device = 'DEVICE-A' AND model_slot = 2 AND entry = 1 AND quantity = 0"));
       },
       [&] {
         sql(QStringLiteral("UPDATE step_days SET n = n - 1000 WHERE rec_date = '2023-04-02' AND entry = 1"));
         sql(QStringLiteral("UPDATE step_months SET below = below - 1000 WHERE rec_month = '2023-04' AND "
                            "device = 'DEVICE-A' AND model_slot = 2 AND entry = 1 AND quantity = 0"));
       },
       QStringLiteral("工程の集計（日 2023-04-02、装置 DEVICE-A、機種 3: LED-C、結果 0、工程 2 の電流、下限 0、上限 0）"
                      "が記録と合いません（記録 1 件、集計 1001 件）"),
       {QStringLiteral("工程の集計（日 2023-04-02、装置 DEVICE-A、機種 3: LED-C、結果 0、工程 2 の電圧、下限 2.25、上限 3.5）"
                       "が記録と合いません（記録 1 件、集計 1001 件）"),
        QStringLiteral("工程の集計（月 2023-04、装置 DEVICE-A、機種 3: LED-C、結果 0、工程 2 の電流、下限 0、上限 0）"
                       "が記録と合いません（下限未満 記録 0 件、集計 1000 件）")}},
      {"a last read rewritten whole",
       [&] { rewriteLastRead(forged); },
       [&] { rewriteLastRead(lastRead); },
       QStringLiteral("装置 DEVICE-A (SN-1) の前回の読み込みの 3 件目の記録が、保存した記録にありません（消されたか、"
                      "前回の読み込みが書き換えられています）")},
      {"the list of devices",
       [&] { sql(QStringLiteral("DELETE FROM record_devices WHERE device = 'DEVICE-B'")); },
       [&] { sql(QStringLiteral("INSERT INTO record_devices (device, device_serial) VALUES ('DEVICE-B', '')")); },
       QStringLiteral("装置 DEVICE-B の記録がありますが、装置の一覧にありません")},
      {"the list of models",
       [&] { sql(QStringLiteral("DELETE FROM record_models WHERE model_name = 'LED-T'")); },
       [&] { sql(QStringLiteral("INSERT INTO record_models (model_slot, model_name) VALUES (19, 'LED-T')")); },
       QStringLiteral("機種 20: LED-T の記録がありますが、機種の一覧にありません")},
      {"a last read",
       [&] { sql(QStringLiteral("UPDATE device_reads SET record_count = record_count + 1")); },
       [&] { sql(QStringLiteral("UPDATE device_reads SET record_count = record_count - 1")); },
       QStringLiteral("装置 DEVICE-A (SN-1) の前回の読み込みが壊れています（件数か SHA-256 が合いません）")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    const ArchiveCheck damaged = checked();
    EXPECT_EQ(damaged.records, 36);
    EXPECT_FALSE(damaged.holds());
    EXPECT_EQ(QStringList(damaged.findings.begin(), damaged.findings.end()), QStringList{c.finding} + c.alsoFound);
    EXPECT_EQ(checked().findings, damaged.findings) << "the check changed something";
    c.repair();
    EXPECT_TRUE(checked().holds());
  }

  // Stopped after its first page, a check says so and holds nothing.
  int calls = 0;
  const std::optional<ArchiveCheck> stopped = archive->Check([&calls](qint64, qint64 total) {
    EXPECT_EQ(total, 36);
    return ++calls < 1;
  });
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(stopped->stopped);
  EXPECT_FALSE(stopped->holds());
}

// The summaries counted anew from the records, in one transaction: each row that counted otherwise is
// told, a row of no records taken away and one missing added, and the check holds after it.
TEST_P(ArchiveTest, SummariesRebuiltFromTheRecordsSayWhatChanged) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  StoreFixture(*archive);
  const auto stepRows = [this] {
    return location_->Sql(QStringLiteral(
        "SELECT 'day', rec_date, device, model_slot, result, entry, quantity, low_bits, high_bits, n, below, above "
        "FROM step_days UNION ALL SELECT 'month', rec_month, device, model_slot, result, entry, quantity, low_bits, "
        "high_bits, n, below, above FROM step_months ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9"));
  };
  const std::optional<QVariantList> stepsStored = stepRows();
  ASSERT_TRUE(stepsStored && !stepsStored->isEmpty());
  // Each day row of the steps is changed below, and the month rows of entry 2 taken away.
  const auto countOf = [this](const char* statement) {
    const std::optional<QVariantList> count = location_->Sql(QString::fromLatin1(statement));
    EXPECT_TRUE(count && count->size() == 1) << statement;
    return count ? count->value(0).toLongLong() : -1;
  };
  const qsizetype dayRows = countOf("SELECT COUNT(*) FROM step_days");
  const qsizetype monthRows = countOf("SELECT COUNT(*) FROM step_months WHERE entry = 2");
  QString error;
  for (const char* statement :
       {"UPDATE step_days SET n = n + 7", "DELETE FROM step_months WHERE entry = 2",
        "UPDATE record_days SET records = 5 WHERE rec_date = '2023-04-02'",
        "DELETE FROM record_days WHERE device = 'DEVICE-B'",
        "INSERT INTO record_days (rec_date, device, device_serial, model_slot, model_name, result, step_count, "
        "ng_steps, records) VALUES ('2023-04-09', 'DEVICE-A', '', 0, 'LED-A', 0, 3, 0, 4)"}) {
    ASSERT_TRUE(location_->Sql(QString::fromLatin1(statement), {}, &error)) << error.toStdString();
  }
  EXPECT_EQ(archive->Check({})->findings.size(), std::size_t(3 + dayRows + monthRows));
  const std::optional<SummaryRebuild> rebuilt = archive->RebuildSummaries();
  ASSERT_TRUE(rebuilt) << archive->lastError().toStdString();
  const QStringList changes(rebuilt->changes.begin(), rebuilt->changes.end());
  EXPECT_EQ(changes.size(), 3 + dayRows + monthRows);
  const QStringList days = changes.filter(QStringLiteral("工程の集計（日 2023-04-0"));
  EXPECT_EQ(days.filter(QStringLiteral("）: 8 件を 1 件にしました")).size(), dayRows) << days.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(days.first(), QStringLiteral("工程の集計（日 2023-04-01、装置 DEVICE-A、機種 1: LED-A、結果 0、工程 2 の電流、"
                                         "下限 0、上限 0）: 8 件を 1 件にしました"));
  const QStringList months = changes.filter(QStringLiteral("工程の集計（月 2023-04、"));
  EXPECT_EQ(months.filter(QStringLiteral("、工程 3 の")).filter(QStringLiteral("）: 加えました（記録 1 件）")).size(), monthRows)
      << months.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(changes.mid(0, 3),
            (QStringList{QStringLiteral("集計（2023-04-02、装置 DEVICE-A、機種 3: LED-C、結果 0、工程 5 件、NG の工程 5）: 5 件を 1 件にしました"),
                         QStringLiteral("集計（2023-04-03、装置 DEVICE-B、機種 20: LED-T、結果 0、工程 20 件、NG の工程 20）: 加えました（記録 1 件）"),
                         QStringLiteral("集計（2023-04-09、装置 DEVICE-A、機種 1: LED-A、結果 0、工程 3 件、NG の工程 なし）: 除きました（記録はなく、集計は 4 件でした）")}));
  const std::optional<ArchiveCheck> check = archive->Check({});
  ASSERT_TRUE(check);
  EXPECT_TRUE(check->holds());
  EXPECT_EQ(rebuilt->rows, check->summaryRows);
  EXPECT_EQ(stepRows(), stepsStored);
  EXPECT_EQ(location_->Sql(QStringLiteral("SELECT COUNT(*) FROM step_days")), QVariantList{rebuilt->stepRows});
  EXPECT_EQ(Shown(*archive, {}).last(), QStringLiteral("count 6"));
  const std::optional<SummaryRebuild> again = archive->RebuildSummaries();
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->changes.empty());
}

// A record whose bytes no longer match their digest is summarised nowhere once the summaries are built
// again: the rebuild names each step row that counted it, and the check then finds only the record.
TEST_P(ArchiveTest, ARebuildNamesTheStepRowsThatADamagedRecordLeaves) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  StoreFixture(*archive);
  QString error;
  const std::optional<QVariantList> ng =
      location_->Sql(QStringLiteral("SELECT id FROM records WHERE result = 1 AND device = 'DEVICE-A'"), {}, &error);
  ASSERT_TRUE(ng && ng->size() == 1) << error.toStdString();
  const qint64 id = ng->value(0).toLongLong();
  ASSERT_TRUE(FlipRecordBits(location_->url(), id, {{684, 0x01}}, &error)) << error.toStdString();
  const std::optional<SummaryRebuild> rebuilt = archive->RebuildSummaries();
  ASSERT_TRUE(rebuilt) << archive->lastError().toStdString();
  QStringList removed;
  for (const char* row : {"日 2023-04-01", "月 2023-04"}) {
    for (const char* step : {"工程 2 の電流、下限 0、上限 0", "工程 2 の電圧、下限 2.25、上限 3.5", "工程 3 の電流、下限 0、上限 0",
                             "工程 3 の電圧、下限 0、上限 0"}) {
      removed.append(QStringLiteral("工程の集計（%1、装置 DEVICE-A、機種 1: LED-A、結果 1、%2）: 除きました（記録はなく、集計は 1 件でした）")
                         .arg(QString::fromUtf8(row), QString::fromUtf8(step)));
    }
  }
  EXPECT_EQ(QStringList(rebuilt->changes.begin(), rebuilt->changes.end()), removed);
  const std::optional<ArchiveCheck> check = archive->Check({});
  ASSERT_TRUE(check);
  EXPECT_EQ(QStringList(check->findings.begin(), check->findings.end()),
            QStringList{QStringLiteral("検査履歴が壊れています: 記録 %1（装置 DEVICE-A、2023-04-01 09:00:00）のバイトが保存した"
                                       "ときの SHA-256 と一致しません")
                            .arg(id)});
}

// An archive of a version this program cannot bring to its own, newer or older than the released ones
// it upgrades from, is refused by an open and by a check with a message that names its version, and
// left as it is; one of the current version opens and checks clean.
TEST_P(ArchiveTest, AnArchiveOfAnotherVersionIsRefusedAndLeftAsItIs) {
  {
    const std::unique_ptr<Archive> archive = Open();
    ASSERT_TRUE(archive);
    StoreFixture(*archive);
  }
  const QString name = GetParam() == Engine::Sqlite ? location_->sqlitePath() : location_->url();
  const struct {
    int version;
    QString said;
  } cases[] = {
      {kArchiveSchemaVersion + 1,
       QStringLiteral("この履歴は新しい版のプログラムで作られています（版 %1）。").arg(kArchiveSchemaVersion + 1)},
      {kArchiveSchemaVersion - 1, QStringLiteral("この履歴は版 %1 で、このプログラムでは版 %2 にできません。")
                                      .arg(kArchiveSchemaVersion - 1)
                                      .arg(kArchiveSchemaVersion)},
      {1, QStringLiteral("この履歴は版 1 で、このプログラムでは版 %1 にできません。").arg(kArchiveSchemaVersion)},
      // No version a program writes: not an archive to make anew over its tables.
      {0, QStringLiteral("この履歴の版が読めません（版「0」）。")},
      {-1, QStringLiteral("この履歴の版が読めません（版「-1」）。")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    ASSERT_TRUE(location_->Sql(QStringLiteral("UPDATE schema_version SET version = ?"), {c.version}));
    const auto tables = [this] {
      return location_->Sql(GetParam() == Engine::Sqlite
                                ? QStringLiteral("SELECT name FROM sqlite_master ORDER BY name")
                                : QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public' "
                                                 "ORDER BY tablename"));
    };
    const auto before = tables();
    QString error;
    EXPECT_FALSE(Archive::Open(location_->url(), &error));
    EXPECT_EQ(error.toStdString(), (name + QStringLiteral(": ") + c.said).toStdString());
    EXPECT_FALSE(Archive::OpenAsItIs(location_->url(), &error));
    EXPECT_EQ(error.toStdString(), (name + QStringLiteral(": ") + c.said).toStdString());
    EXPECT_EQ(location_->Sql(QStringLiteral("SELECT version FROM schema_version")), QVariantList{c.version});
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(location_->Sql(QStringLiteral("SELECT COUNT(*) FROM records")), QVariantList{6});
  }
  ASSERT_TRUE(location_->Sql(QStringLiteral("UPDATE schema_version SET version = ?"), {kArchiveSchemaVersion}));
  QString error;
  const std::unique_ptr<Archive> current = Archive::OpenAsItIs(location_->url(), &error);
  ASSERT_TRUE(current) << error.toStdString();
  EXPECT_TRUE(current->Check({})->holds());
  EXPECT_EQ(current->Count({}), 6);
}

// The archive on the test server, which these cases stop and start again (run alone, see test_server.h).
class ArchiveServerRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    QString failure;
    if (!TestServerControllable(&skip)) GTEST_SKIP() << skip.toStdString();
    location_ = ArchiveLocation::Make(Engine::Postgres, &skip, &failure);
    if (!failure.isEmpty()) FAIL() << failure.toStdString();
    if (!location_) GTEST_SKIP() << skip.toStdString();
  }

  std::unique_ptr<ArchiveLocation> location_;
};

// A query or a store after a restart runs on a connection opened anew; while the server is down each
// fails with a message that names the archive and says why, and once it is back the same archive object
// answers again.
TEST_F(ArchiveServerRestart, QueriesAndStoresGoOnAfterARestartAndSayWhyWhileItIsDown) {
  QString error;
  const std::unique_ptr<Archive> archive = Archive::Open(location_->url(), &error);
  ASSERT_TRUE(archive) << error.toStdString();
  ASSERT_TRUE(archive->Store(kDeviceA, RecordsOf(SummaryFixture(), kDeviceA)).ok);
  const auto restart = [] {
    StoppedTestServer stopped;
    ASSERT_FALSE(stopped.failed()) << stopped.error().toStdString();
    ASSERT_TRUE(stopped.Start()) << stopped.error().toStdString();
  };
  ASSERT_NO_FATAL_FAILURE(restart());
  EXPECT_EQ(archive->Count({}), 5) << archive->lastError().toStdString();
  ASSERT_NO_FATAL_FAILURE(restart());
  const StoreOutcome stored = archive->Store(kDeviceB, RecordsOf(SummaryFixture(), kDeviceB));
  EXPECT_TRUE(stored.ok) << stored.error.toStdString();

  {
    StoppedTestServer down;
    ASSERT_FALSE(down.failed()) << down.error().toStdString();
    for (int query = 0; query < 2; ++query) {
      EXPECT_FALSE(archive->YieldByDay({}));
      const QString said = archive->lastError();
      EXPECT_TRUE(said.startsWith(location_->url() + QStringLiteral(": サーバーに接続できません（")))
          << said.toStdString();
      EXPECT_GT(said.size(), location_->url().size() + 20) << said.toStdString();
    }
    const StoreOutcome refused = archive->Store(kDeviceB, sim::GenerateLog(sim::DefaultModels(), 3, 9));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.startsWith(location_->url() + QStringLiteral(": "))) << refused.error.toStdString();
    ASSERT_TRUE(down.Start()) << down.error().toStdString();
  }
  EXPECT_EQ(archive->Count({}), 6) << archive->lastError().toStdString();
  EXPECT_EQ(archive->Records({}, {RecordColumn::Taken}, 0).value_or(std::vector<ArchivedRecord>{}).size(), 6u);
}

// A server restart while a check reads leaves the archive unchecked, not damaged: the check fails with
// one line that names the archive, what failed and why, and claims no finding.
TEST_F(ArchiveServerRestart, ACheckThatLosesItsConnectionFailsWithOneLineAndNoFindings) {
  QString error;
  const std::unique_ptr<Archive> archive = Archive::Open(location_->url(), &error);
  ASSERT_TRUE(archive) << error.toStdString();
  ASSERT_TRUE(archive->Store(kDeviceA, sim::GenerateLog(sim::DefaultModels(), 2500, 6)).ok);
  bool restarted = false;
  const std::optional<ArchiveCheck> check = archive->Check([&restarted](qint64 done, qint64) {
    if (done > 0 && !restarted) {
      restarted = true;
      StoppedTestServer stopped;
      EXPECT_FALSE(stopped.failed()) << stopped.error().toStdString();
      EXPECT_TRUE(stopped.Start()) << stopped.error().toStdString();
    }
    return true;
  });
  ASSERT_TRUE(restarted);
  EXPECT_FALSE(check) << "findings claimed: " << (check ? check->findings.size() : 0);
  const QString said = archive->lastError();
  EXPECT_TRUE(said.startsWith(location_->url() + QStringLiteral(": 記録を読み通せませんでした: サーバーとの接続が切れました")))
      << said.toStdString();
  EXPECT_FALSE(said.contains(QLatin1Char('\n'))) << said.toStdString();
  // Checked again once the server is back, the archive holds.
  const std::optional<ArchiveCheck> again = archive->Check({});
  ASSERT_TRUE(again) << archive->lastError().toStdString();
  EXPECT_TRUE(again->holds());
}

// Starts archive_writer storing `records` records of `seed` as `device`; returns once it said "ready".
std::unique_ptr<QProcess> StartWriter(const QString& url, int records, int seed, int holdAt = -1) {
  auto writer = std::make_unique<QProcess>();
  QStringList args = {url, kDeviceA, QString::number(records), QString::number(seed)};
  if (holdAt >= 0) args << QString::number(holdAt);
  writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  writer->start(QStringLiteral(ARCHIVE_WRITER_PATH), args);
  EXPECT_TRUE(writer->waitForStarted());
  return writer;
}

// Waits until the writer has printed a whole line and returns it.
QByteArray NextLine(QProcess& writer) {
  while (!writer.canReadLine()) {
    if (!writer.waitForReadyRead(60000)) return {};
  }
  return writer.readLine().trimmed();
}

TEST_P(ArchiveTest, TwoWritersStoringTheSameRecordsAtOnceStoreThemOnce) {
  const std::unique_ptr<Archive> archive = Open();  // created before, as a plant's archive would be
  ASSERT_TRUE(archive);
  constexpr int kRecords = 3000;
  const auto first = StartWriter(location_->url(), kRecords, 11);
  const auto second = StartWriter(location_->url(), kRecords, 11);
  ASSERT_EQ(NextLine(*first), "ready");
  ASSERT_EQ(NextLine(*second), "ready");
  first->write("go\n");
  second->write("go\n");
  qint64 added = 0;
  for (QProcess* writer : {first.get(), second.get()}) {
    const QByteArray line = NextLine(*writer);
    ASSERT_TRUE(line.startsWith("added ")) << line.toStdString();
    added += line.mid(6).toLongLong();
    ASSERT_TRUE(writer->waitForFinished(60000));
    EXPECT_EQ(writer->exitCode(), 0);
  }
  EXPECT_EQ(added, kRecords);
  EXPECT_EQ(archive->Count({}), kRecords);
  // Each record's steps counted once too, whichever writer stored it.
  EXPECT_EQ(StatisticsAgainstRecords(*archive, {}), "");
}

// An archive that has its schema opens while another program stores into it (a WAL reader waits for no
// writer; on a server, while another program holds the lock of a schema upgrade), and stores once that
// program is done.
TEST_P(ArchiveTest, AnArchiveOpensWhileAnotherProgramHoldsItsWriteTransaction) {
  ASSERT_TRUE(Open());  // created before
  const auto writer = StartWriter(location_->url(), 2000, 3, 1000);
  ASSERT_EQ(NextLine(*writer), "ready");
  writer->write("go\n");
  ASSERT_EQ(NextLine(*writer), "holding");
  QSqlDatabase upgrading;
  const QString upgradingName = QStringLiteral("upgrading");
  if (GetParam() == Engine::Postgres) {
    const std::optional<ArchiveUrl> url = ParseArchiveUrl(location_->url());
    ASSERT_TRUE(url);
    upgrading = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), upgradingName);
    upgrading.setHostName(url->host);
    upgrading.setUserName(url->user);
    upgrading.setDatabaseName(url->database);
    upgrading.setPort(url->port);
    ASSERT_TRUE(upgrading.open());
    QSqlQuery lock(upgrading);
    ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(720220220)")));
  }
  {
    QString error;
    const std::unique_ptr<Archive> archive = Archive::Open(location_->url(), &error);
    ASSERT_TRUE(archive) << error.toStdString();
    ASSERT_EQ(writer->state(), QProcess::Running);  // its transaction is still open
    EXPECT_EQ(archive->Count({}), 0);
    writer->closeWriteChannel();
    EXPECT_EQ(NextLine(*writer), "added 2000");
    ASSERT_TRUE(writer->waitForFinished(60000));
    const StoreOutcome stored = archive->Store(kDeviceA, sim::GenerateLog(sim::DefaultModels(), 2000, 3));
    ASSERT_TRUE(stored.ok) << stored.error.toStdString();
    EXPECT_EQ(stored.added, 0);
    EXPECT_EQ(archive->Count({}), 2000);
  }
  if (upgrading.isOpen()) upgrading.close();
  upgrading = QSqlDatabase();
  QSqlDatabase::removeDatabase(upgradingName);
}

// Another program holds its store's transaction open for good (a session left in a transaction) over
// the same records: a store behind it gives up after the lock wait with a message that names the
// archive, instead of waiting on without end, and the archive is as the other program leaves it.
TEST_P(ArchiveTest, AStoreBehindATransactionThatNeverEndsGivesUpWithAMessage) {
  const std::unique_ptr<Archive> archive = Open(ArchiveOptions{.lockWaitMs = 200});
  ASSERT_TRUE(archive);
  const auto writer = StartWriter(location_->url(), 2000, 3, 1000);
  ASSERT_EQ(NextLine(*writer), "ready");
  writer->write("go\n");
  ASSERT_EQ(NextLine(*writer), "holding");
  const StoreOutcome stored = archive->Store(kDeviceA, sim::GenerateLog(sim::DefaultModels(), 2000, 3));
  EXPECT_FALSE(stored.ok);
  const QString name = GetParam() == Engine::Sqlite ? location_->sqlitePath() : location_->url();
  EXPECT_TRUE(stored.error.startsWith(name + QStringLiteral(": "))) << stored.error.toStdString();
  EXPECT_EQ(writer->state(), QProcess::Running) << "the store gave up while the other transaction was open";
  ::kill(static_cast<pid_t>(writer->processId()), SIGKILL);
  ASSERT_TRUE(writer->waitForFinished(60000));
  EXPECT_EQ(archive->Count({}), 0);
}

TEST_P(ArchiveTest, AWriterKilledWhileStoringLeavesTheArchiveAsBefore) {
  const std::unique_ptr<Archive> archive = Open();
  ASSERT_TRUE(archive);
  StoreFixture(*archive);
  const auto writer = StartWriter(location_->url(), 6000, 3, 3000);
  ASSERT_EQ(NextLine(*writer), "ready");
  writer->write("go\n");
  ASSERT_EQ(NextLine(*writer), "holding");  // 3,000 records inside the open transaction
  ::kill(static_cast<pid_t>(writer->processId()), SIGKILL);
  ASSERT_TRUE(writer->waitForFinished(60000));
  EXPECT_EQ(writer->exitStatus(), QProcess::CrashExit);

  // Opened anew, as the next program would find it; the server has ended the killed session.
  const std::unique_ptr<Archive> after = Open();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->Count({}), 6);
  EXPECT_EQ(StatisticsAgainstRecords(*after, {}), "");  // no step of the killed store's records
  const StoreOutcome stored = after->Store(kDeviceA, sim::GenerateLog(sim::DefaultModels(), 6000, 3));
  ASSERT_TRUE(stored.ok) << stored.error.toStdString();
  EXPECT_EQ(stored.added, 6000);
  EXPECT_EQ(StatisticsAgainstRecords(*after, {}), "");
}

// Whether this process holds a lock on the file at `path`, as /proc/locks lists them.
bool HoldsLockOn(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return false;
  const QString inode = QStringLiteral("%1:%2:%3")
                            .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                            .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                            .arg(info.st_ino);
  const QString pid = QString::number(QCoreApplication::applicationPid());
  for (const QByteArray& line : ReadFile(QStringLiteral("/proc/locks")).split('\n')) {
    const QStringList fields = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
    if (fields.size() > 5 && fields[4] == pid && fields[5] == inode) return true;
  }
  return false;
}

// A second connection of this process to an archive another one reads (the history window's check, a
// store from the window) keeps the first one's locks: another program's store cannot then checkpoint
// and delete the log and shared memory the first one reads from, and the first sees its moment whole.
TEST(SqliteArchive, ASecondConnectionOfThisProcessKeepsTheFirstOnesLocks) {
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
  const QString url = QStringLiteral("sqlite:") + path;
  QString error;
  const std::unique_ptr<Archive> reader = Archive::Open(url, &error);
  ASSERT_TRUE(reader) << error.toStdString();
  const StoreOutcome stored = reader->Store(kDeviceA, RecordsOf(SummaryFixture(), kDeviceA));
  ASSERT_TRUE(stored.ok) << stored.error.toStdString();
  std::optional<Archive::Snapshot> snapshot;
  snapshot.emplace(*reader);
  ASSERT_TRUE(snapshot->begun());
  ASSERT_EQ(reader->Count({}), stored.added);
  ASSERT_TRUE(HoldsLockOn(path));
  {
    const std::unique_ptr<Archive> checker = Archive::OpenAsItIs(url, &error);
    ASSERT_TRUE(checker) << error.toStdString();
    const std::optional<ArchiveCheck> check = checker->Check({});
    ASSERT_TRUE(check) << checker->lastError().toStdString();
    EXPECT_TRUE(check->holds()) << check->findings.size();
  }
  EXPECT_TRUE(HoldsLockOn(path)) << "the second connection dropped the first one's lock on the file";

  const auto writer = StartWriter(url, 2000, 5);
  ASSERT_EQ(NextLine(*writer), "ready");
  writer->write("go\n");
  EXPECT_EQ(NextLine(*writer), "added 2000");
  ASSERT_TRUE(writer->waitForFinished(60000));
  EXPECT_EQ(writer->exitCode(), 0);
  EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal"))) << "the other program deleted the log in use";
  EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-shm")));
  EXPECT_EQ(reader->Count({}), stored.added) << reader->lastError().toStdString();
  EXPECT_EQ(reader->Records({}, {}, 0).value_or(std::vector<ArchivedRecord>{}).size(), std::size_t(stored.added));
  snapshot.reset();
  EXPECT_EQ(reader->Count({}), stored.added + 2000) << reader->lastError().toStdString();
  const std::optional<ArchiveCheck> check = reader->Check({});
  ASSERT_TRUE(check) << reader->lastError().toStdString();
  EXPECT_TRUE(check->holds()) << check->findings.size();
}

// SQLite only: the file's mode, its journal and page size, its folder made on demand, and the default place.
TEST(SqliteArchive, FileIsPrivateInWalModeAndItsFolderIsMade) {
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("plant/line 1/archive.sqlite"));
  QString error;
  {
    const std::unique_ptr<Archive> archive = Archive::Open(QStringLiteral("sqlite:") + path, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    EXPECT_TRUE(archive->Store(kDeviceA, RecordsOf(SummaryFixture(), kDeviceA)).ok);
  }
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    QSqlQuery mode(QStringLiteral("PRAGMA journal_mode"), db);
    ASSERT_TRUE(mode.next());
    EXPECT_EQ(mode.value(0).toString(), QStringLiteral("wal"));
    QSqlQuery pageSize(QStringLiteral("PRAGMA page_size"), db);
    ASSERT_TRUE(pageSize.next());
    EXPECT_EQ(pageSize.value(0).toInt(), 16384);
    QSqlQuery version(QStringLiteral("SELECT version FROM schema_version"), db);
    ASSERT_TRUE(version.next());
    EXPECT_EQ(version.value(0).toInt(), kArchiveSchemaVersion);
    EXPECT_FALSE(version.next());
  }
  QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
}

// SQLite's plan for what the history window asks on a filter change: a page of records in the order of
// the time taken, and the yield by day. Each reads an index in that order: no query sorts or reads every
// record, whatever the archive's size (without statistics the plan does not depend on it).
TEST(SqliteArchive, TheHistoryWindowsQueriesReadAnIndexInTheirOrder) {
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
  QString error;
  ASSERT_TRUE(Archive::Open(QStringLiteral("sqlite:") + path, &error)) << error.toStdString();
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plans"));
  db.setDatabaseName(path);
  ASSERT_TRUE(db.open());
  const auto plan = [&db](const SqlStatement& statement) {
    QSqlQuery query(db);
    EXPECT_TRUE(query.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.text));
    for (qsizetype i = 0; i < statement.values.size(); ++i) query.bindValue(static_cast<int>(i), statement.values[i]);
    EXPECT_TRUE(query.exec());
    QStringList steps;
    while (query.next()) steps.append(query.value(3).toString());
    return steps.join(QStringLiteral("; ")).toStdString();
  };
  ArchiveFilter device;
  device.device = kDeviceA;
  ArchiveFilter model;
  model.model = ArchivedModel{2, QStringLiteral("LED-C")};
  ArchiveFilter both = device;
  both.model = model.model;
  ArchiveFilter dates = model;
  dates.from = QDate(2023, 4, 1);
  dates.to = QDate(2023, 4, 2);
  ArchiveFilter ng;
  ng.result = ResultClass::Ng;
  ArchiveFilter other;
  other.result = ResultClass::Other;
  ArchiveFilter until;
  until.to = QDate(2023, 4, 2);
  for (const ArchiveFilter& filter : {ArchiveFilter{}, device, model, both, dates, ng, other, until}) {
    for (const bool descending : {false, true}) {
      const std::string page = plan(RecordsStatement(std::span(&filter, 1), NameLookup::SqliteTrigram,
                                                     {RecordColumn::Taken, descending}, 200, 0));
      EXPECT_NE(page.find("USING INDEX records_by_"), std::string::npos) << page;
      EXPECT_EQ(page.find("TEMP B-TREE"), std::string::npos) << page;
    }
    const std::string days = plan(YieldByDayStatement(filter, NameLookup::SqliteTrigram));
    EXPECT_NE(days.find("record_days"), std::string::npos) << days;
    EXPECT_EQ(days.find("TEMP B-TREE"), std::string::npos) << days;
  }
  // A name text is looked up among the model names through their trigram index.
  const std::string names = plan(NamedModelsStatement(QStringLiteral("LED"), NameLookup::SqliteTrigram));
  EXPECT_NE(names.find("record_model_names VIRTUAL TABLE INDEX"), std::string::npos) << names;
  // A name text that several models' names contain: each model's records off its index, merged in order.
  ArchiveFilter modelA = model;
  modelA.model = ArchivedModel{0, QStringLiteral("LED-A")};
  const ArchiveFilter parts[] = {model, modelA};
  for (const bool descending : {false, true}) {
    const std::string page =
        plan(RecordsStatement(parts, NameLookup::SqliteTrigram, {RecordColumn::Taken, descending}, 200, 0));
    EXPECT_NE(page.find("USING INDEX records_by_model"), std::string::npos) << page;
    EXPECT_EQ(page.find("TEMP B-TREE"), std::string::npos) << page;
  }
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("plans"));
}

// A file that is not a whole archive is refused before anything is written to it, with a message that
// names the file and says what it is: damaged, not an archive, cut short, or of a newer schema.
TEST(SqliteArchive, EachKindOfBadFileIsToldForWhatItIsAndLeftAsItWas) {
  const QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("good.sqlite"));
  {
    QString error;
    const std::unique_ptr<Archive> archive = Archive::Open(QStringLiteral("sqlite:") + good, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    ASSERT_TRUE(archive->Store(kDeviceA, RecordsOf(SummaryFixture(), kDeviceA)).ok);
  }  // closed: every page in the file, no write-ahead log beside it
  const qint64 size = QFileInfo(good).size();
  using Spoil = std::function<bool(const QString& path, QString* error)>;
  const auto copyThen = [&good](Spoil spoil) {
    return
        [&good, spoil](const QString& path, QString* error) { return QFile::copy(good, path) && spoil(path, error); };
  };
  const auto cutTo = [](qint64 bytes) {
    return [bytes](const QString& path, QString*) { return QFile::resize(path, bytes); };
  };
  const struct {
    const char* what;
    Spoil spoil;
    const char* said;
  } cases[] = {
      {"page size in the header zeroed",
       copyThen([](const QString& path, QString* error) { return OverwriteBytes(path, 16, 2, '\0', error); }),
       "ファイルが壊れています（SQLite の見出しが正しくありません）"},
      {"first page after the header overwritten",
       copyThen([](const QString& path, QString* error) { return OverwriteBytes(path, 100, 4000, '\xA5', error); }),
       "ファイルが壊れています（"},
      {"a text file",
       [](const QString& path, QString*) {
         QFile file(path);
         return file.open(QIODevice::WriteOnly) && file.write("date,total\r\n2023-04-01,3\r\n") > 0;
       },
       "検査履歴のファイルではありません（SQLite のデータベースではありません）"},
      {"another program's database",
       [](const QString& path, QString* error) {
         return SqlOnArchive(QStringLiteral("sqlite:") + path, QStringLiteral("CREATE TABLE parts (id INTEGER)"), {},
                             error)
             .has_value();
       },
       "検査履歴のファイルではありません（ほかのデータベースです）"},
      {"cut in half", copyThen(cutTo(size / 2)), "ファイルが途中で切れています（"},
      {"cut inside its header", copyThen(cutTo(50)),
       "ファイルが途中で切れています（100 バイトのはずが 50 バイトしかありません）"},
      {"made by a newer program", copyThen([](const QString& path, QString* error) {
         return SqlOnArchive(QStringLiteral("sqlite:") + path, QStringLiteral("UPDATE schema_version SET version = 99"),
                             {}, error)
             .has_value();
       }),
       "この履歴は新しい版のプログラムで作られています（版 99）。"},
      {"made by a build that was never released", copyThen([](const QString& path, QString* error) {
         return SqlOnArchive(QStringLiteral("sqlite:") + path, QStringLiteral("UPDATE schema_version SET version = 8"),
                             {}, error)
             .has_value();
       }),
       "この履歴は版 8 で、このプログラムでは版 9 にできません。"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath(QStringLiteral("bad-%1.sqlite").arg(number++));
    QString error;
    ASSERT_TRUE(c.spoil(path, &error)) << error.toStdString();
    const QByteArray before = ReadFile(path);
    EXPECT_FALSE(Archive::Open(QStringLiteral("sqlite:") + path, &error));
    EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.said))) << error.toStdString();
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
  }
}

// An archive of 5,000 records with one damaged page: a query whose rows reach the page fails whole and
// says so, naming the file; rows before the page and queries that never read it still answer.
TEST(SqliteArchive, AQueryThatReachesADamagedPageFailsWhole) {
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
  const QString url = QStringLiteral("sqlite:") + path;
  QString error;
  {
    const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    ASSERT_TRUE(archive->Store(kDeviceA, sim::GenerateLog(sim::DefaultModels(), 5000, 3)).ok);
  }
  ASSERT_TRUE(DamageLeafPage(path, QStringLiteral("records"), &error)) << error.toStdString();
  {
    const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    EXPECT_FALSE(archive->Records({}, {RecordColumn::Taken}, 0));
    EXPECT_TRUE(archive->lastError().startsWith(path + QStringLiteral(": ファイルが壊れています（")))
        << archive->lastError().toStdString();
    const auto firstPage = archive->Records({}, {RecordColumn::Taken}, 200);
    ASSERT_TRUE(firstPage) << archive->lastError().toStdString();
    EXPECT_EQ(firstPage->size(), 200u);
    const auto days = archive->YieldByDay({});  // counted off the day summaries, which are whole
    ASSERT_TRUE(days) << archive->lastError().toStdString();
    EXPECT_EQ(std::accumulate(days->begin(), days->end(), qint64{0},
                              [](qint64 sum, const DaySummary& day) { return sum + day.tally.total; }),
              5000);
  }
  ASSERT_TRUE(DamageLeafPage(path, QStringLiteral("record_days"), &error)) << error.toStdString();
  const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
  ASSERT_TRUE(archive) << error.toStdString();
  EXPECT_FALSE(archive->YieldByDay({}));
  EXPECT_TRUE(archive->lastError().startsWith(path + QStringLiteral(": ファイルが壊れています（")))
      << archive->lastError().toStdString();
}

// The archive at `path`, stored and then made read-only: every query answers, a store is refused with a
// message that says why, and the file stays as it was.
void ExpectReadAsItIs(const QString& path, bool folderToo) {
  const QString url = QStringLiteral("sqlite:") + path;
  QString error;
  {
    const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    for (const QString& device : {kDeviceA, kDeviceB}) {
      ASSERT_TRUE(archive->Store(device, RecordsOf(SummaryFixture(), device)).ok);
    }
  }
  const ReadOnlyFile readOnly(path, folderToo);
  ASSERT_EQ(readOnly.error(), QString());
  const QByteArray before = ReadFile(path);
  {
    const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    EXPECT_TRUE(archive->readOnly());
    EXPECT_EQ(archive->Count({}), 6);
    EXPECT_EQ(archive->Records({}, {RecordColumn::Taken}, 0).value_or(std::vector<ArchivedRecord>{}).size(), 6u);
    EXPECT_EQ(archive->YieldByDay({}).value_or(std::vector<DaySummary>{}).size(), 3u);
    EXPECT_EQ(archive->Stats().value_or(ArchiveStats{}).devices, (std::vector<ArchivedDevice>{kDeviceA, kDeviceB}));
    const StoreOutcome stored = archive->Store(kDeviceA, sim::GenerateLog(sim::DefaultModels(), 10, 1));
    EXPECT_FALSE(stored.ok);
    EXPECT_EQ(stored.error, path + QStringLiteral(": 書き込めないファイルなので、記録を保存できません"));
  }
  EXPECT_EQ(ReadFile(path), before);
}

// A file this user may not write is opened for reading, also in a folder this user may not write (as on
// read-only media, where SQLite cannot put its shared memory beside it).
// A file with a damaged page of an index: the records, read off their table, are all checked; the parts
// of the check that read the index, and SQLite's own check, are each a finding that says why.
TEST(SqliteArchive, ACheckOfADamagedIndexReadsEveryRecordAndTellsEachPartThatFailed) {
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
  const QString url = QStringLiteral("sqlite:") + path;
  {
    QString error;
    const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    ASSERT_TRUE(archive->Store(kDeviceA, sim::GenerateLog(sim::DefaultModels(), 5000, 3)).ok);
  }
  QString error;
  ASSERT_TRUE(DamageLeafPage(path, QStringLiteral("records_by_model"), &error)) << error.toStdString();
  const std::unique_ptr<Archive> archive = Archive::OpenAsItIs(url, &error);
  ASSERT_TRUE(archive) << error.toStdString();
  const std::optional<ArchiveCheck> check = archive->Check({});
  ASSERT_TRUE(check) << archive->lastError().toStdString();
  EXPECT_EQ(check->records, 5000);
  const QString damaged = QStringLiteral("ファイルが壊れています（database disk image is malformed）");
  EXPECT_EQ(QStringList(check->findings.begin(), check->findings.end()),
            (QStringList{QStringLiteral("機種の一覧を確かめられませんでした: ") + damaged,
                         QStringLiteral("SQLite の integrity_check ができませんでした: ") + damaged}));
  EXPECT_EQ(check->engineCheck, QStringLiteral("SQLite の integrity_check はできませんでした")) << "claimed as run";
}

TEST(SqliteArchive, AFileThisUserMayNotWriteIsReadAsItIsAndRefusesStores) {
  for (const bool folderToo : {false, true}) {
    SCOPED_TRACE(folderToo ? "read-only folder" : "read-only file");
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
    ASSERT_NO_FATAL_FAILURE(ExpectReadAsItIs(path, folderToo));
  }
}

// In a folder this user may not write, SQLite cannot read the write-ahead log without its shared memory:
// an archive whose log still holds records is refused, never shown without them.
TEST(SqliteArchive, RecordsLeftInTheLogOfAnUnwritableFolderAreNotSkipped) {
  const QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
  QString error;
  {
    const std::unique_ptr<Archive> archive = Archive::Open(QStringLiteral("sqlite:") + path, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    ASSERT_TRUE(archive->Store(kDeviceA, RecordsOf(SummaryFixture(), kDeviceA)).ok);
  }
  QFile log(path + QStringLiteral("-wal"));
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  ASSERT_EQ(log.write(QByteArray(4096, 'w')), 4096);
  log.close();
  const ReadOnlyFile readOnly(path, true);
  ASSERT_EQ(readOnly.error(), QString());
  EXPECT_FALSE(Archive::Open(QStringLiteral("sqlite:") + path, &error));
  EXPECT_EQ(error, path + QStringLiteral(": 書き込めないフォルダーにあり、") + path +
                       QStringLiteral("-wal にまだ取り込まれていない記録があるため、すべての記録を読めません。"));
}

TEST(SqliteArchive, AnArchiveThatCannotBeMadeIsReportedNotCreated) {
  const QTemporaryDir dir;
  QFile blocker(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  QString error;
  EXPECT_FALSE(
      Archive::Open(QStringLiteral("sqlite:") + blocker.fileName() + QStringLiteral("/archive.sqlite"), &error));
  EXPECT_FALSE(error.isEmpty());
}

// The key that keeps a record stored once must stay what earlier versions stored: the SHA-256 of the
// record's 700 bytes.
// Qt's messages of its SQL classes and drivers never reach the handler before (stderr): they go to
// the route of the moment, or nowhere without one; every other message goes on as before.
QStringList messagesBefore;
void KeepMessageBefore(QtMsgType, const QMessageLogContext&, const QString& text) { messagesBefore.append(text); }

TEST(SqlMessages, TheDriversMessagesGoToTheRouteOrNowhereAndOthersOnAsBefore) {
  const QtMessageHandler original = qInstallMessageHandler(KeepMessageBefore);
  CatchSqlMessages();
  QStringList routed;
  qWarning("QSqlQuery::prepare: database not open");
  {
    const SqlMessageRoute route([&routed](const QString& message) { routed.append(message); });
    qWarning("QSqlQuery::exec: database not open");
    qWarning("Unable to free statement: server closed the connection unexpectedly");
    QMessageLogger(nullptr, 0, nullptr, "qt.sql.postgresql").warning("a driver's category");
    qWarning("QStandardPaths: not the archive's");
  }
  qWarning("QSqlDatabasePrivate::removeDatabase: connection 'x' is still in use");
  qInstallMessageHandler(original);
  EXPECT_EQ(routed, (QStringList{QStringLiteral("QSqlQuery::exec: database not open"),
                                 QStringLiteral("Unable to free statement: server closed the connection unexpectedly"),
                                 QStringLiteral("a driver's category")}));
  EXPECT_EQ(messagesBefore, QStringList{QStringLiteral("QStandardPaths: not the archive's")});
}

// What a server says beside the statements on a connection whose words are kept reaches them, its first
// line, and the route, whole: the client library's own function is found at run time.
TEST(ServerNotices, AServersNoticeIsKeptAndPassedOn) {
  QString skip;
  QString failure;
  const std::unique_ptr<ArchiveLocation> location = ArchiveLocation::Make(Engine::Postgres, &skip, &failure);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  if (!location) GTEST_SKIP() << skip.toStdString();
  const std::optional<ArchiveUrl> url = ParseArchiveUrl(location->url(), nullptr);
  ASSERT_TRUE(url);
  const QString name = QStringLiteral("server-notices");
  ServerWords words;
  QStringList routed;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(url->host);
    db.setUserName(url->user);
    db.setDatabaseName(url->database);
    db.setPort(url->port);
    ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    KeepServerWords(db, &words);
    const SqlMessageRoute route([&routed](const QString& message) { routed.append(message); });
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(QStringLiteral("DO $$ BEGIN RAISE NOTICE 'first line' USING DETAIL = 'second line'; END $$")))
        << query.lastError().text().toStdString();
  }
  QSqlDatabase::removeDatabase(name);
  EXPECT_TRUE(words.last.endsWith(QStringLiteral("first line"))) << words.last.toStdString();
  ASSERT_EQ(routed.size(), 1) << routed.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(routed[0].contains(QStringLiteral("first line")) && routed[0].contains(QStringLiteral("second line")))
      << routed[0].toStdString();
}

TEST(ArchiveColumnsTest, TheDigestIsTheSha256OfTheRecordsBytes) {
  for (const LogRecord& record : sim::GenerateLog(sim::DefaultModels(), 3, 5)) {
    const LogRecordBytes bytes = EncodeLogRecord(record);
    const QByteArray expected = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256);
    EXPECT_EQ(RecordDigest(bytes).toHex().toStdString(), expected.toHex().toStdString());
  }
}

TEST(ArchiveUrlTest, FormsAndRefusals) {
  const struct {
    const char* text;
    bool ok;
    ArchiveUrl::Engine engine;
    const char* pathOrHost;
    const char* user;
    int port;
    const char* database;
  } cases[] = {
      {"sqlite:/tmp/a b/archive.sqlite", true, Engine::Sqlite, "/tmp/a b/archive.sqlite", "", -1, ""},
      {"sqlite:relative.sqlite", true, Engine::Sqlite, "relative.sqlite", "", -1, ""},
      {"postgresql://qc@plant-db/inspections", true, Engine::Postgres, "plant-db", "qc", -1, "inspections"},
      {"postgresql://qc@127.0.0.1:5433/inspections", true, Engine::Postgres, "127.0.0.1", "qc", 5433, "inspections"},
      {"postgres://qc@plant-db/inspections", true, Engine::Postgres, "plant-db", "qc", -1, "inspections"},
      // A socket folder in place of the host, as libpq takes it.
      {"postgresql://qc@%2Frun%2Fpostgresql/db", true, Engine::Postgres, "/run/postgresql", "qc", -1, "db"},
      {"postgresql://qc@%2frun%2fpostgresql:5433/db", true, Engine::Postgres, "/run/postgresql", "qc", 5433, "db"},
      {"postgresql://qc@[::1]:5433/db", true, Engine::Postgres, "::1", "qc", 5433, "db"},
      {"postgresql://plant-db/db", true, Engine::Postgres, "plant-db", "", -1, "db"},
      {"postgresql://qc@plant-db:/db", false, Engine::Postgres, "", "", -1, ""},
      {"postgresql://qc@plant-db:99999/db", false, Engine::Postgres, "", "", -1, ""},
      {"postgresql://qc@plant-db:+5/db", false, Engine::Postgres, "", "", -1, ""},
      {"postgresql://qc@[::1/db", false, Engine::Postgres, "", "", -1, ""},
      {"postgresql://qc@/db", false, Engine::Postgres, "", "", -1, ""},
      {"postgresql://qc:secret@plant-db/inspections", false, Engine::Postgres, "", "", -1, ""},
      {"postgresql://qc@plant-db/", false, Engine::Postgres, "", "", -1, ""},
      {"postgresql://qc@plant-db/a/b", false, Engine::Postgres, "", "", -1, ""},
      {"postgresql://qc@plant-db/db?sslmode=disable", false, Engine::Postgres, "", "", -1, ""},
      {"postgresql://qc@plant-db/db#x", false, Engine::Postgres, "", "", -1, ""},
      {"sqlite:", false, Engine::Sqlite, "", "", -1, ""},
      {"mysql://qc@plant-db/db", false, Engine::Sqlite, "", "", -1, ""},
      {"/home/qc/archive.sqlite", false, Engine::Sqlite, "", "", -1, ""},
  };
  for (const auto& c : cases) {
    QString error;
    const std::optional<ArchiveUrl> url = ParseArchiveUrl(QString::fromUtf8(c.text), &error);
    ASSERT_EQ(url.has_value(), c.ok) << c.text;
    if (!url) {
      EXPECT_FALSE(error.isEmpty()) << c.text;
      EXPECT_FALSE(error.contains(QStringLiteral("secret"))) << c.text;
      continue;
    }
    EXPECT_EQ(url->engine, c.engine) << c.text;
    EXPECT_EQ((c.engine == Engine::Sqlite ? url->path : url->host).toStdString(), c.pathOrHost) << c.text;
    EXPECT_EQ(url->user.toStdString(), c.user) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->database.toStdString(), c.database) << c.text;
  }
}

// The socket folder that the URL's header documents, in both spellings of the encoded slash, reaches
// the server that scripts/test starts.
TEST(ArchiveUrlTest, SocketFolderInPlaceOfTheHostReachesTheServer) {
  const QByteArray folder = qgetenv("VORDANE_TEST_POSTGRES_SOCKET_FOLDER");
  QString skipReason;
  QString failure;
  const std::unique_ptr<ArchiveLocation> location = ArchiveLocation::Make(Engine::Postgres, &skipReason, &failure);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  if (!location || folder.isEmpty()) GTEST_SKIP() << "no PostgreSQL server: " << skipReason.toStdString();
  // The server's socket folder is its own user's alone: root reaches it only with its overrides.
  if (RootOverridesGone()) GTEST_SKIP() << "root gave up its file overrides for a read-only case earlier in this process";
  for (const char* slash : {"%2F", "%2f"}) {
    SCOPED_TRACE(slash);
    QString url = location->url();
    url.replace(QStringLiteral("127.0.0.1"),
                QString::fromUtf8(folder).replace(QLatin1Char('/'), QString::fromUtf8(slash)));
    ASSERT_NE(url, location->url());
    QString error;
    const std::unique_ptr<Archive> archive = Archive::Open(url, &error);
    ASSERT_TRUE(archive) << error.toStdString();
    EXPECT_TRUE(archive->Count(ArchiveFilter{}).has_value()) << archive->lastError().toStdString();
  }
}

}  // namespace
}  // namespace vordane::test
