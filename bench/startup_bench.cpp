// Start-up: the program (startup_program) until its main window is shown and its event loop idle,
// offscreen and with no device, against the smallest Qt Widgets program that shows one Japanese label in
// the form font (startup_minimal_widgets), measured the same way in the same run. Each is started as its
// own process, from a process that is already running, in the same environment; they take turns, after
// one untimed start of each, and the median of each counts. Prints both times and the ratio against its budget; exits 1
// above it.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <vector>

#include "bench/budget.h"

namespace {

constexpr double kBudget = 2.0;
constexpr int kRounds = 21;  // the ratio of two medians of 11 moved by up to 0.05 between runs
constexpr int kStartTimeoutMs = 30000;

// Milliseconds from starting `program` to its report that it is idle; -1 when it failed.
double StartUpMs(const QString& program, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const auto start = std::chrono::steady_clock::now().time_since_epoch();
  process.start(program, {});
  if (!process.waitForFinished(kStartTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    return -1;
  }
  const QByteArray idle = process.readAllStandardOutput().trimmed();
  long long idleNs = 0;
  if (std::from_chars(idle.begin(), idle.end(), idleNs).ptr != idle.end()) return -1;
  return static_cast<double>(idleNs - std::chrono::duration_cast<std::chrono::nanoseconds>(start).count()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // the figures below are written with printf

  // Settings, the single-instance socket and the runtime folder in a folder of this run: the user's
  // recent files are neither read nor written, and a running instance is not reached.
  const QTemporaryDir dir;
  if (!dir.isValid() || !QDir(dir.path()).mkdir(QStringLiteral("config"))) return 2;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("TMPDIR"), dir.path());
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));

  const QString folder = QCoreApplication::applicationDirPath();
  const QString minimal = folder + QStringLiteral("/startup_minimal_widgets");
  const QString program = folder + QStringLiteral("/startup_program");
  std::vector<double> minimalMs;
  std::vector<double> programMs;
  for (int round = -1; round < kRounds; ++round) {
    const double minimalRound = StartUpMs(minimal, environment);
    const double programRound = StartUpMs(program, environment);
    if (minimalRound < 0 || programRound < 0) {
      std::fprintf(stderr, "startup: a start failed\n");
      return 2;
    }
    if (round < 0) continue;  // the first start of each fills the caches
    minimalMs.push_back(minimalRound);
    programMs.push_back(programRound);
  }

  const double minimalMedian = vordane::bench::Median(minimalMs);
  const double programMedian = vordane::bench::Median(programMs);
  std::printf("startup: main window shown and idle, offscreen, no device; median of %d alternating starts\n", kRounds);
  std::printf("  minimal Japanese label     %7.1f ms  (%.1f .. %.1f)\n", minimalMedian,
              *std::min_element(minimalMs.begin(), minimalMs.end()),
              *std::max_element(minimalMs.begin(), minimalMs.end()));
  std::printf("  set_vordane2022             %7.1f ms  (%.1f .. %.1f)\n", programMedian,
              *std::min_element(programMs.begin(), programMs.end()),
              *std::max_element(programMs.begin(), programMs.end()));
  return vordane::bench::ReportBudget("startup-vs-minimal-qt", programMedian / minimalMedian, kBudget, "x") ? 0 : 1;
}
