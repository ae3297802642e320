// Reading 50,000 log records from the simulator over a pseudo-terminal: the program's own path
// (DeviceLink over the serial port transport) against a bare POSIX loop making the same exchanges on
// the same kind of terminal, in one run. Prints both times and the ratio against its budget; exits 1
// above it.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <vector>

#include "bench/budget.h"
#include "bench/quiet_reporter.h"
#include "device/serial_port_transport.h"
#include "inspectionlog/log_read.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "sim/pty_simulator.h"

namespace {

constexpr int kRecords = 50000;
constexpr double kBudget = 1.25;
// Rounds of one bare read and one program read back to back, in turns; the median of the rounds' ratios, each
// taken under the same conditions, evens out a busy machine.
constexpr int kRounds = 7;

using Clock = std::chrono::steady_clock;

std::unique_ptr<vordane::sim::PtySimulator> StartSimulator() {
  vordane::sim::SimDevice device;
  device.SetLog(vordane::sim::GenerateLog(vordane::sim::DefaultModels(), kRecords, 1));
  return vordane::sim::PtySimulator::Start(std::move(device));
}

bool Exchange(int fd, const std::uint8_t* request, std::size_t requestBytes, std::uint8_t* reply,
              std::size_t replyBytes) {
  if (::write(fd, request, requestBytes) != static_cast<ssize_t>(requestBytes)) return false;
  std::size_t got = 0;
  while (got < replyBytes) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 2000) != 1) return false;
    const ssize_t n = ::read(fd, reply + got, replyBytes - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// The same 50,002 exchanges with nothing but write, poll and read.
double BareLoopSeconds(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return -1;
  termios mode{};
  ::tcgetattr(fd, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(fd, TCSANOW, &mode);
  std::uint8_t reply[vordane::kLogRecordBytes];
  const std::uint8_t count[] = {0x08, 0, 4, 0};
  const std::uint8_t index[] = {0x86, 0, 4, 0, 0, 0, 0, 0};
  const std::uint8_t record[] = {0x09, 0, 0xBC, 0x02};
  const auto start = Clock::now();
  bool ok = Exchange(fd, count, sizeof count, reply, 4) && Exchange(fd, index, sizeof index, reply, 2);
  for (int i = 0; ok && i < kRecords; ++i) ok = Exchange(fd, record, sizeof record, reply, sizeof reply);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(fd);
  return ok ? seconds : -1;
}

double LinkSeconds(const std::string& path) {
  vordane::bench::QuietReporter reporter;
  vordane::DeviceLink link(reporter);
  vordane::OpenedPort opened = vordane::SerialPortTransport::Open(path);
  if (!opened.transport) return -1;
  link.Attach(std::move(opened.transport), path);
  std::vector<vordane::LogRecord> records;
  records.reserve(vordane::kMaxLogRecords);
  const auto start = Clock::now();
  const vordane::LogReadOutcome outcome = vordane::ReadDeviceLog(link, records);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return outcome.result == vordane::LogReadResult::Done && records.size() == kRecords ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // the figures below are written with printf
  const auto simulator = StartSimulator();
  if (!simulator) return 2;
  std::vector<double> bare;
  std::vector<double> link;
  std::vector<double> ratios;
  for (int round = 0; round < kRounds; ++round) {
    // Each goes first in every other round, so that neither always runs on what the other left behind.
    if (round % 2 == 0) {
      bare.push_back(BareLoopSeconds(simulator->path()));
      link.push_back(LinkSeconds(simulator->path()));
    } else {
      link.push_back(LinkSeconds(simulator->path()));
      bare.push_back(BareLoopSeconds(simulator->path()));
    }
    if (bare.back() < 0 || link.back() < 0) {
      std::fprintf(stderr, "log_read: an exchange failed\n");
      return 2;
    }
    ratios.push_back(link.back() / bare.back());
  }
  const double ratio = vordane::bench::Median(ratios);
  std::printf("log_read: %d records over a pseudo-terminal, median of %d rounds\n", kRecords, kRounds);
  const double bareSeconds = vordane::bench::Median(bare);
  const double linkSeconds = vordane::bench::Median(link);
  std::printf("  bare POSIX loop   %8.3f s  (%5.1f us per exchange)\n", bareSeconds, bareSeconds / kRecords * 1e6);
  std::printf("  DeviceLink        %8.3f s  (%5.1f us per exchange)\n", linkSeconds, linkSeconds / kRecords * 1e6);
  return vordane::bench::ReportBudget("log-read-vs-bare-loop", ratio, kBudget, "x") ? 0 : 1;
}
