// A second program storing into an archive, for the tests of concurrent writers and of a writer killed
// while storing:
//   archive_writer URL DEVICE RECORDS SEED [HOLD_AT]
// Opens the archive, prints "ready", waits for a line on stdin, stores the simulator's log of RECORDS
// records made from SEED in one call and prints "added N". With HOLD_AT it prints "holding" once
// HOLD_AT records are inside the store's transaction and then waits on stdin for good, so that the test
// can kill it at exactly that point.
#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "archive/archive.h"
#include "sim/default_models.h"
#include "sim/log_generator.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 5 && args.size() != 6) {
    std::fprintf(stderr, "usage: archive_writer URL DEVICE RECORDS SEED [HOLD_AT]\n");
    return 2;
  }
  const int records = args[3].toInt();
  const auto seed = args[4].toUInt();
  const qsizetype holdAt = args.size() == 6 ? args[5].toLongLong() : -1;
  const std::vector<vordane::LogRecord> log = vordane::sim::GenerateLog(vordane::sim::DefaultModels(), records, seed);
  QString error;
  const std::unique_ptr<vordane::Archive> archive = vordane::Archive::Open(args[1], &error);
  if (!archive) {
    std::fprintf(stderr, "archive_writer: %s\n", error.toUtf8().constData());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);
  const vordane::StoreOutcome outcome = archive->Store(args[2], log, [&](qsizetype done, qsizetype) {
    if (done != holdAt) return;
    std::printf("holding\n");
    std::fflush(stdout);
    while (std::getline(std::cin, line)) {
    }
  });
  if (!outcome.ok) {
    std::fprintf(stderr, "archive_writer: %s\n", outcome.error.toUtf8().constData());
    return 1;
  }
  std::printf("added %lld\n", static_cast<long long>(outcome.added));
  return 0;
}
