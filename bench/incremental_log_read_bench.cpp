// Reading a device log of 50,000 records of which 500 are new since the last read in the archive: the
// full read against the read of only the new records, over a pseudo-terminal, without a delay and with
// the simulator answering each request 1 ms late as over USB. The new-records read's time includes
// fetching the earlier read from the archive (SQLite). Prints the requests and times of both reads and
// the ratio at 1 ms per reply against its budget; exits 1 above it. Also prints what storing each read
// costs afterwards (the records and the read as the device's last one), into a copy of the archive.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <vector>

#include "archive/archive.h"
#include "bench/budget.h"
#include "bench/quiet_reporter.h"
#include "device/serial_port_transport.h"
#include "inspectionlog/log_read.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "sim/pty_simulator.h"

namespace {

constexpr int kRecords = 50000;
constexpr int kNew = 500;
constexpr double kBudget = 1.0 / 20;

using Clock = std::chrono::steady_clock;
const vordane::ArchivedDevice kDevice(QStringLiteral("BENCH"), QStringLiteral("SN-1"));

struct Measured {
  double seconds = -1;
  int requests = 0;
};

// One read, from the archive's earlier read unless `full`.
Measured ReadOnce(vordane::sim::PtySimulator& simulator, const QString& url, bool full) {
  vordane::bench::QuietReporter reporter;
  vordane::DeviceLink link(reporter);
  vordane::OpenedPort opened = vordane::SerialPortTransport::Open(simulator.path());
  if (!opened.transport) return {};
  link.Attach(std::move(opened.transport), simulator.path());
  std::vector<vordane::LogRecord> records;
  records.reserve(vordane::kMaxLogRecords);
  const int before = simulator.WithDevice([](vordane::sim::SimDevice& device) { return device.transactions(); });
  const auto start = Clock::now();
  QString why;
  const vordane::StoredRead stored = full ? vordane::StoredRead{} : vordane::LastReadOf(url, kDevice, &why);
  const vordane::EarlierRead earlier{
      {reinterpret_cast<const std::uint8_t*>(stored.bytes.constData()), static_cast<std::size_t>(stored.bytes.size())},
      why.toStdString()};
  const vordane::LogReadOutcome outcome = vordane::ReadDeviceLog(link, records, {}, {}, earlier);
  Measured measured;
  measured.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  measured.requests =
      simulator.WithDevice([](vordane::sim::SimDevice& device) { return device.transactions(); }) - before;
  const bool expected =
      full ? outcome.kind == vordane::LogReadKind::Full
           : outcome.kind == vordane::LogReadKind::Incremental && outcome.fromEarlier == kRecords - kNew;
  if (outcome.result != vordane::LogReadResult::Done || records.size() != kRecords || !expected) return {};
  return measured;
}

// Stores the whole log as a read into a copy of the archive at `path`; the seconds it took, -1 when it
// failed. A read of only the new records stores every record as a full read does.
double StoreSeconds(const QString& path, const std::vector<vordane::LogRecord>& log) {
  const QString copy = path + QStringLiteral(".copy");
  QFile::remove(copy);
  if (!QFile::copy(path, copy)) return -1;
  QString error;
  const std::unique_ptr<vordane::Archive> archive = vordane::Archive::Open(QStringLiteral("sqlite:") + copy, &error);
  if (!archive) return -1;
  const auto start = Clock::now();
  const bool ok = archive->StoreRead(kDevice, log).ok;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return ok ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // the figures below are written with printf
  const std::vector<vordane::LogRecord> log = vordane::sim::GenerateLog(vordane::sim::DefaultModels(), kRecords, 1);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("archive.sqlite"));
  const QString url = QStringLiteral("sqlite:") + path;
  {
    QString error;
    const std::unique_ptr<vordane::Archive> archive = vordane::Archive::Open(url, &error);
    if (!archive || !archive->StoreRead(kDevice, std::span(log).first(kRecords - kNew)).ok) {
      std::fprintf(stderr, "incremental_log_read: the archive cannot be made\n");
      return 2;
    }
  }
  vordane::sim::SimDevice device;
  device.SetLog(log);
  const auto simulator = vordane::sim::PtySimulator::Start(std::move(device));
  if (!simulator) return 2;
  std::printf("incremental_log_read: %d records, %d of them new, over a pseudo-terminal\n", kRecords, kNew);
  double ratio = 0;
  for (const int delayMs : {0, 1}) {
    simulator->WithDevice(
        [delayMs](vordane::sim::SimDevice& d) { d.SetReplyDelay(std::chrono::milliseconds(delayMs)); });
    const Measured full = ReadOnce(*simulator, url, true);
    const Measured newOnly = ReadOnce(*simulator, url, false);
    if (full.seconds < 0 || newOnly.seconds < 0) {
      std::fprintf(stderr, "incremental_log_read: a read failed\n");
      return 2;
    }
    std::printf("  %d ms per reply: full read %6d requests %8.3f s; new records only %4d requests %8.3f s\n", delayMs,
                full.requests, full.seconds, newOnly.requests, newOnly.seconds);
    ratio = newOnly.seconds / full.seconds;
  }
  std::printf("  storing the read afterwards (SQLite), either read: %.3f s\n", StoreSeconds(path, log));
  return vordane::bench::ReportBudget("incremental-log-read-vs-full-at-1ms", ratio, kBudget, "x") ? 0 : 1;
}
