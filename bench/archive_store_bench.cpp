// Storing 50,000 log records in the archive (an SQLite file, the default) against SQLite itself: the
// sqlite3 shell running an SQL script that inserts the same rows into the same schema (an archive the
// program made, empty) in one transaction, with the program's durability (synchronous NORMAL in WAL
// mode), in one run. The script is the shell's own dump of the rows the program stored. The median of
// the rounds' ratios goes against the budget. Exits 1 above it.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <optional>
#include <vector>

#include "bench/budget.h"
#include "archive/archive.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"

namespace {

constexpr int kRecords = 50000;
constexpr double kBudget = 0.75;
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

QString SqliteUrl(const QString& path) { return QStringLiteral("sqlite:") + path; }

// Opening (and so creating) the archive is part of the cost, as it is for `vordanectl log`.
double StoreSeconds(const QString& path, const std::vector<vordane::LogRecord>& records) {
  const auto start = Clock::now();
  QString error;
  const std::unique_ptr<vordane::Archive> archive = vordane::Archive::Open(SqliteUrl(path), &error);
  if (!archive) {
    std::fprintf(stderr, "archive_store: %s\n", error.toUtf8().constData());
    return -1;
  }
  const vordane::StoreOutcome stored = archive->Store(QStringLiteral("bench"), records);
  const double seconds = SecondsSince(start);
  if (!stored.ok || stored.added != kRecords) {
    std::fprintf(stderr, "archive_store: %s\n", stored.error.toUtf8().constData());
    return -1;
  }
  return seconds;
}

// Runs the sqlite3 shell on `database` with `input` (or the file `inputFile`) on its standard input; its
// output, or nullopt when it failed.
std::optional<QByteArray> Shell(const QString& database, const QByteArray& input, const QString& inputFile = {}) {
  QProcess shell;
  if (!inputFile.isEmpty()) shell.setStandardInputFile(inputFile);
  shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), database});
  if (!shell.waitForStarted()) return std::nullopt;
  if (inputFile.isEmpty()) {
    shell.write(input);
    shell.closeWriteChannel();
  }
  if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) {
    std::fprintf(stderr, "archive_store: sqlite3: %s\n", shell.readAllStandardError().constData());
    return std::nullopt;
  }
  return shell.readAllStandardOutput();
}

// The script that inserts the rows of the archive `stored` holds: records, devices, models and the
// step summaries (the day summaries the triggers count).
bool WriteScript(const QString& stored, const QString& script) {
  QByteArray dump = "PRAGMA synchronous=NORMAL;\nBEGIN;\n";
  for (const char* table : {"records", "record_devices", "record_models", "step_days", "step_months"}) {
    const std::optional<QByteArray> rows =
        Shell(stored, QByteArray(".mode insert ") + table + "\nSELECT * FROM " + table + ";\n");
    if (!rows) return false;
    dump += *rows;
  }
  dump += "COMMIT;\n";
  QFile file(script);
  return file.open(QIODevice::WriteOnly) && file.write(dump) == dump.size();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // the figures below are written with printf
  const std::vector<vordane::LogRecord> records = vordane::sim::GenerateLog(vordane::sim::DefaultModels(), kRecords, 1);
  const QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("insert.sql"));
  std::vector<double> stores;
  std::vector<double> shells;
  std::vector<double> ratios;
  for (int round = 0; round < kRounds; ++round) {
    const QString stored = dir.filePath(QStringLiteral("stored-%1.sqlite").arg(round));
    stores.push_back(StoreSeconds(stored, records));
    if (stores.back() < 0 || (round == 0 && !WriteScript(stored, script))) return 2;
    // The same schema, empty, as the program makes it.
    const QString empty = dir.filePath(QStringLiteral("shell-%1.sqlite").arg(round));
    QString error;
    if (!vordane::Archive::Open(SqliteUrl(empty), &error)) {
      std::fprintf(stderr, "archive_store: %s\n", error.toUtf8().constData());
      return 2;
    }
    const auto start = Clock::now();
    if (!Shell(empty, {}, script)) return 2;
    shells.push_back(SecondsSince(start));
    ratios.push_back(stores.back() / shells.back());
  }
  // What the step summaries take of the file (SQLite's own page count per table and index).
  if (const std::optional<QByteArray> sizes =
          Shell(dir.filePath(QStringLiteral("stored-0.sqlite")),
                "SELECT SUM(pgsize), SUM(CASE WHEN name LIKE 'step%' THEN pgsize ELSE 0 END) FROM dbstat;\n")) {
    const QList<QByteArray> parts = sizes->trimmed().split('|');
    if (parts.size() == 2) {
      std::printf("  archive %.1f MiB, of it step summaries %.1f MiB\n", parts[0].toDouble() / 1048576.0,
                  parts[1].toDouble() / 1048576.0);
    }
  }
  std::printf("archive_store: %d records, median of %d rounds\n", kRecords, kRounds);
  std::printf("  sqlite3 shell, one transaction  %8.3f s\n", vordane::bench::Median(shells));
  std::printf("  store into SQLite               %8.3f s\n", vordane::bench::Median(stores));
  return vordane::bench::ReportBudget("archive-store-vs-sqlite3-shell", vordane::bench::Median(ratios), kBudget, "x")
             ? 0
             : 1;
}
