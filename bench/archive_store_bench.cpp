// Storing 50,000 log records in the archive (an SQLite file, the default) against reading them from the
// simulator over a pseudo-terminal, in one run. Each round reads the log as the program does and stores
// what it read into a new archive; the median of the rounds' ratios goes against the budget. Exits 1
// above it.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <vector>

#include "bench/budget.h"
#include "bench/quiet_reporter.h"
#include "device/serial_port_transport.h"
#include "archive/archive.h"
#include "inspectionlog/log_read.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "sim/pty_simulator.h"

namespace {

constexpr int kRecords = 50000;
constexpr double kBudget = 0.25;
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

double ReadSeconds(const std::string& path, std::vector<vordane::LogRecord>& records) {
  vordane::bench::QuietReporter reporter;
  vordane::DeviceLink link(reporter);
  vordane::OpenedPort opened = vordane::SerialPortTransport::Open(path);
  if (!opened.transport) return -1;
  link.Attach(std::move(opened.transport), path);
  const auto start = Clock::now();
  const vordane::LogReadOutcome outcome = vordane::ReadDeviceLog(link, records);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return outcome.result == vordane::LogReadResult::Done && records.size() == kRecords ? seconds : -1;
}

// Opening (and so creating) the archive is part of the cost, as it is for `vordanectl log`.
double StoreSeconds(const std::vector<vordane::LogRecord>& records) {
  const QTemporaryDir dir;
  const auto start = Clock::now();
  QString error;
  const std::unique_ptr<vordane::Archive> archive =
      vordane::Archive::Open(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("archive.sqlite")), &error);
  if (!archive) {
    std::fprintf(stderr, "archive_store: %s\n", error.toUtf8().constData());
    return -1;
  }
  const vordane::StoreOutcome stored = archive->Store(QStringLiteral("bench"), records);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!stored.ok || stored.added != kRecords) {
    std::fprintf(stderr, "archive_store: %s\n", stored.error.toUtf8().constData());
    return -1;
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // the figures below are written with printf
  vordane::sim::SimDevice device;
  device.SetLog(vordane::sim::GenerateLog(vordane::sim::DefaultModels(), kRecords, 1));
  const auto simulator = vordane::sim::PtySimulator::Start(std::move(device));
  if (!simulator) return 2;
  std::vector<double> reads;
  std::vector<double> stores;
  std::vector<double> ratios;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<vordane::LogRecord> records;
    reads.push_back(ReadSeconds(simulator->path(), records));
    stores.push_back(reads.back() < 0 ? -1 : StoreSeconds(records));
    if (reads.back() < 0 || stores.back() < 0) {
      std::fprintf(stderr, "archive_store: a read or a store failed\n");
      return 2;
    }
    ratios.push_back(stores.back() / reads.back());
  }
  std::printf("archive_store: %d records, median of %d rounds\n", kRecords, kRounds);
  std::printf("  read over a pseudo-terminal  %8.3f s\n", vordane::bench::Median(reads));
  std::printf("  store into SQLite            %8.3f s\n", vordane::bench::Median(stores));
  return vordane::bench::ReportBudget("archive-store-vs-log-read", vordane::bench::Median(ratios), kBudget, "x") ? 0
                                                                                                                 : 1;
}
