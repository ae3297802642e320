// The archive at plant scale: 10 devices, 365 days, 20 models; 5,000,000 records on the PostgreSQL
// server that scripts/with-test-postgres starts (VORDANE_TEST_POSTGRES_URL; skipped without one) and
// 1,000,000 in an SQLite file. The records are made from a few dozen templates and stored as reads of
// 50,000 records, as the program stores a device's log, which adds to the step summaries too. Then, on a new connection, the
// queries the history window asks: opening (the statistics, the models and the first page, newest
// first), a page after each kind of filter change, the day chart over the year and NG by step, the
// capability table for each kind of filter and a step's histogram and trend; and the memory above the
// size before the archive was opened. Last, on SQLite, the device log CSV export of all
// records and its memory. Prints one line per budget; exits 1 when one is over.
// VORDANE_BENCH_PLANT_SQLITE=FILE keeps the SQLite archive in FILE for the next run (filled when missing).
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/budget.h"
#include "archive/archive.h"
#include "archive/archive_export.h"
#include "inspectionlog/log_csv.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"

namespace {

using Engine = vordane::ArchiveUrl::Engine;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr qint64 kPageRows = 200;  // a screen and more, as the window's first page
constexpr double kOpenBudgetMs = 300.0;
constexpr double kFilterBudgetMs = 50.0;
constexpr double kChartBudgetMs = 250.0;
constexpr double kMemoryBudgetMiB = 100.0;
constexpr double kExportMemoryBudgetMiB = 64.0;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// This process's resident size and its peak since the last ResetPeak(), in MiB.
double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
  }
  return -1;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

bool Run(QSqlDatabase& db, const QString& statement) {
  QSqlQuery query(db);
  if (query.exec(statement)) return true;
  std::fprintf(stderr, "archive_plant: %s\n%s\n", query.lastError().text().toUtf8().constData(),
               statement.left(200).toUtf8().constData());
  return false;
}

// For each model slot a record of each result (OK, NG with an NG entry, "--"), at slot * 3 + result:
// the records the fill copies.
std::vector<vordane::LogRecord> Templates() {
  const std::vector<vordane::LogRecord> log = vordane::sim::GenerateLog(vordane::sim::DefaultModels(), 4000, 1);
  std::vector<vordane::LogRecord> templates;
  for (std::int32_t slot = 0; slot < 20; ++slot) {
    for (const vordane::LogRecord& record : log) {
      if (record.modelIndex != slot || record.StepEntries() < 3) continue;
      for (std::int32_t result = 0; result < 3; ++result) {
        vordane::LogRecord copy = record;
        copy.result = result;
        copy.stepResult.fill(0);
        if (result == 1) copy.stepResult[2] = 1;
        templates.push_back(copy);
      }
      break;
    }
  }
  return templates;
}

// The fill of `records` records, device d (1..10) every tenth, `perDay` a day and device from
// 2026-01-01 at 06:00, runs of 40 records of one model, 3 in 100 NG and 1 in 100 "--". Stored as a
// device's read is, so that every row's bytes, digest, columns and day summaries agree as the program
// leaves them (a fill in SQL gave the rows bytes of other dates and digests of no bytes).
bool Fill(const QString& url, qint64 records, qint64 perDay) {
  constexpr qint64 kDevices = 10;
  constexpr qint64 kChunk = 50000;  // records of one device in one store
  QString error;
  const std::unique_ptr<vordane::Archive> archive = vordane::Archive::Open(url, &error);
  if (!archive) {
    std::fprintf(stderr, "archive_plant: %s\n", error.toUtf8().constData());
    return false;
  }
  const std::vector<vordane::LogRecord> templates = Templates();
  if (templates.size() != 20 * 3) {
    std::fprintf(stderr, "archive_plant: the generated log lacks a model\n");
    return false;
  }
  const auto start = Clock::now();
  const qint64 perDevice = records / kDevices;
  std::vector<vordane::LogRecord> chunk;
  for (qint64 d = 0; d < kDevices; ++d) {
    const vordane::ArchivedDevice device(QStringLiteral("LINE-%1").arg(d + 1), QStringLiteral("SN-%1").arg(d + 1));
    for (qint64 from = 0; from < perDevice; from += kChunk) {
      chunk.clear();
      for (qint64 k = from; k < std::min(perDevice, from + kChunk); ++k) {
        const qint64 n = k * kDevices + d;
        const qint64 percent = (n * 7919) % 100;
        const qint64 result = percent < 3 ? 1 : percent == 3 ? 2 : 0;
        vordane::LogRecord record = templates[static_cast<std::size_t>(((k / 40) % 20) * 3 + result)];
        const QDate day = QDate(2026, 1, 1).addDays(k / perDay);
        const qint64 second = 6 * 3600 + (k % perDay) * 30;
        record.year = static_cast<std::int16_t>(day.year() - 1980);
        record.month = static_cast<std::int16_t>(day.month());
        record.day = static_cast<std::int16_t>(day.day());
        record.hour = static_cast<std::int16_t>(second / 3600);
        record.minute = static_cast<std::int16_t>(second / 60 % 60);
        record.second = static_cast<std::int16_t>(second % 60);
        record.no = static_cast<std::int32_t>(k % 50000);
        chunk.push_back(record);
      }
      const vordane::StoreOutcome stored = archive->Store(device, chunk);
      if (!stored.ok) {
        std::fprintf(stderr, "archive_plant: %s\n", stored.error.toUtf8().constData());
        return false;
      }
    }
  }
  std::printf("filled %lld records in %.1f s\n", static_cast<long long>(records), MsSince(start) / 1000.0);
  return true;
}

// A server's autovacuum would do this after a fill; its index-only scans need the visibility map.
bool Vacuum(QSqlDatabase db) {
  if (!db.open()) return false;
  const bool ok = Run(db, QStringLiteral("VACUUM ANALYZE"));
  db.close();
  return ok;
}

// What the step summaries take: SQLite's pages of their tables and indexes, a server's relation sizes.
void PrintStepSummarySize(Engine engine, const QSqlDatabase& connection) {
  QSqlDatabase db = connection;
  if (!db.open()) return;
  QSqlQuery size(db);
  const bool ok = size.exec(
      engine == Engine::Sqlite
          ? QStringLiteral("SELECT SUM(pgsize), SUM(CASE WHEN name LIKE 'step%' THEN pgsize ELSE 0 END) FROM dbstat")
          : QStringLiteral("SELECT pg_database_size(current_database()), pg_total_relation_size('step_days') + "
                           "pg_total_relation_size('step_months') + pg_total_relation_size('step_stale')"));
  if (ok && size.next()) {
    std::printf("archive %.0f MiB, of it step summaries %.0f MiB\n", size.value(0).toDouble() / 1048576.0,
                size.value(1).toDouble() / 1048576.0);
  }
  size.finish();
  db.close();
}

double MedianMs(const std::function<bool()>& query) {
  std::vector<double> times;
  for (int round = 0; round <= kRounds; ++round) {  // the first round warms the caches and is not counted
    const auto start = Clock::now();
    if (!query()) return -1;
    if (round > 0) times.push_back(MsSince(start));
  }
  return vordane::bench::Median(times);
}

bool Measure(const QString& url, const char* engineName, bool exportAll) {
  using vordane::ArchiveFilter;
  const std::string prefix = std::string("archive_plant ") + engineName + " ";
  bool ok = true;
  const auto report = [&](const std::string& name, double figure, double limit, const char* unit) {
    if (figure < 0) {
      std::fprintf(stderr, "archive_plant: %s failed\n", name.c_str());
      ok = false;
      return;
    }
    ok = vordane::bench::ReportBudget(prefix + name, figure, limit, unit) && ok;
  };
  const vordane::RecordOrder newestFirst{vordane::RecordColumn::Taken, true};
  const double idle = StatusMiB("VmRSS:");
  ResetPeak();
  std::unique_ptr<vordane::Archive> archive;
  QString error;
  const double open = MedianMs([&] {
    archive = vordane::Archive::Open(url, &error);
    return archive && archive->Stats() && archive->Models() && archive->Records({}, newestFirst, kPageRows);
  });
  if (!archive) {
    std::fprintf(stderr, "archive_plant: %s\n", error.toUtf8().constData());
    return false;
  }
  report("open to first rows", open, kOpenBudgetMs, "ms");
  ArchiveFilter device;
  device.device = vordane::ArchivedDevice(QStringLiteral("LINE-3"), QStringLiteral("SN-3"));
  const auto models = archive->Models();
  ArchiveFilter model;
  model.model = models->at(7);
  ArchiveFilter ng;
  ng.result = vordane::ResultClass::Ng;
  ArchiveFilter dates;
  dates.from = QDate(2026, 6, 1);
  dates.to = QDate(2026, 6, 30);
  ArchiveFilter name;  // a part that names one model of the 20
  name.nameText = models->at(11).name.mid(1, 3);
  ArchiveFilter shortName;  // two characters: read past the trigram index
  shortName.nameText = models->at(11).name.mid(1, 2);
  for (const ArchiveFilter* text : {&name, &shortName}) {
    int named = 0;
    for (const vordane::ArchivedModel& each : *models) named += each.name.contains(text->nameText) ? 1 : 0;
    std::printf("name text \"%s\" names %d of %d models\n", text->nameText.toUtf8().constData(), named,
                static_cast<int>(models->size()));
  }
  const struct {
    const char* what;
    ArchiveFilter filter;
  } filters[] = {{"device", device}, {"model", model},         {"result", ng},
                 {"date", dates},    {"name text", name}, {"short name text", shortName}};
  for (const auto& change : filters) {
    report(std::string("filter ") + change.what + " to first rows",
           MedianMs([&] { return archive->Records(change.filter, newestFirst, kPageRows).has_value(); }),
           kFilterBudgetMs, "ms");
  }
  ArchiveFilter year;
  year.from = QDate(2026, 1, 1);
  year.to = QDate(2026, 12, 31);
  report("day chart over a year", MedianMs([&] { return archive->YieldByDay(year).has_value(); }), kChartBudgetMs,
         "ms");
  report("NG by step", MedianMs([&] { return archive->NgByStep({}).has_value(); }), kChartBudgetMs, "ms");
  ArchiveFilter parts;  // months whole and the parts of two more
  parts.from = QDate(2026, 3, 10);
  parts.to = QDate(2026, 8, 20);
  const struct {
    const char* what;
    ArchiveFilter filter;
  } stepFilters[] = {{"none", {}},    {"device", device}, {"model", model},         {"result", ng},
                     {"date", dates}, {"dates in part", parts}, {"name text", name}};
  std::optional<vordane::StepKey> step;
  for (const auto& change : stepFilters) {
    report(std::string("capability table, filter ") + change.what, MedianMs([&] {
             const auto table = archive->Capability(change.filter);
             if (table && !table->empty() && !step) step = table->front().key;
             return table.has_value();
           }),
           kChartBudgetMs, "ms");
  }
  if (!step) {
    std::fprintf(stderr, "archive_plant: the capability table is empty\n");
    return false;
  }
  for (const auto& change : {stepFilters[0], stepFilters[1], stepFilters[5]}) {
    report(std::string("step histogram, filter ") + change.what,
           MedianMs([&] { return archive->Histogram(change.filter, *step).has_value(); }), kChartBudgetMs, "ms");
    report(std::string("step trend, filter ") + change.what,
           MedianMs([&] { return archive->StepByDay(change.filter, *step).has_value(); }), kChartBudgetMs, "ms");
  }
  report("memory above idle", StatusMiB("VmHWM:") - idle, kMemoryBudgetMiB, "MiB");
  if (exportAll) {
    const QTemporaryDir dir;
    const vordane::RecordFileFormat format{
        [](const vordane::ArchivedRecord* first) { return vordane::LogCsvHeader(first ? &first->record : nullptr); },
        [](std::string& out, const std::vector<vordane::ArchivedRecord>& page) {
          for (const vordane::ArchivedRecord& stored : page) vordane::AppendLogCsvLine(out, stored.record);
        }};
    const auto start = Clock::now();
    const vordane::ExportOutcome exported =
        vordane::ExportRecords(*archive, {}, {}, dir.filePath(QStringLiteral("all.csv")), format, {});
    const double seconds = MsSince(start) / 1000.0;
    if (exported.result != vordane::ExportOutcome::Result::Written) {
      std::fprintf(stderr, "archive_plant: export: %s\n", exported.message.toUtf8().constData());
      return false;
    }
    std::printf("export of every record: %.1f s, %.0f MiB written\n", seconds,
                static_cast<double>(QFile(dir.filePath(QStringLiteral("all.csv"))).size()) / 1048576.0);
    // Above the size before the archive was opened: the queries' memory counts too.
    report("export memory above idle", StatusMiB("VmHWM:") - idle, kExportMemoryBudgetMiB, "MiB");
  }
  return ok;
}

// A database of its own on the server, made anew.
std::optional<QString> ServerArchive(const QString& serverUrl) {
  const QUrl url(serverUrl);
  {
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("plant_admin"));
    admin.setHostName(url.host());
    admin.setPort(url.port(5432));
    admin.setUserName(url.userName());
    admin.setDatabaseName(url.path().mid(1));
    if (!admin.open() || !Run(admin, QStringLiteral("DROP DATABASE IF EXISTS vordane_plant")) ||
        !Run(admin, QStringLiteral("CREATE DATABASE vordane_plant"))) {
      return std::nullopt;
    }
    admin.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("plant_admin"));
  QUrl plant = url;
  plant.setPath(QStringLiteral("/vordane_plant"));
  return plant.toString();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // the figures below are written with printf
  bool ok = true;

  const QString serverUrl = qEnvironmentVariable("VORDANE_TEST_POSTGRES_URL");
  if (serverUrl.isEmpty()) {
    std::printf("no PostgreSQL server (run through scripts/with-test-postgres): its budgets are not measured\n");
  } else if (const std::optional<QString> url = ServerArchive(serverUrl)) {
    const QUrl parts(*url);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("plant_fill"));
    db.setHostName(parts.host());
    db.setPort(parts.port(5432));
    db.setUserName(parts.userName());
    db.setDatabaseName(QStringLiteral("vordane_plant"));
    ok = Fill(*url, 5000000, 1370) && Vacuum(db) && Measure(*url, "PostgreSQL", false) && ok;
    PrintStepSummarySize(Engine::Postgres, db);
  } else {
    ok = false;
  }

  const QTemporaryDir dir;
  const QString kept = qEnvironmentVariable("VORDANE_BENCH_PLANT_SQLITE");
  const QString path = kept.isEmpty() ? dir.filePath(QStringLiteral("plant.sqlite")) : kept;
  const QString url = QStringLiteral("sqlite:") + path;
  if (!QFile::exists(path)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plant_fill_sqlite"));
    db.setDatabaseName(path);
    if (!Fill(url, 1000000, 274)) return 2;
    PrintStepSummarySize(Engine::Sqlite, db);
  }
  ok = Measure(url, "SQLite", true) && ok;
  return ok ? 0 : 1;
}
