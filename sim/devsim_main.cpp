// vordane-devsim: the simulated inspection device on a pseudo-terminal. Prints the terminal's path on
// the first line of standard output and serves until it receives SIGINT, SIGTERM or SIGHUP. SIGUSR1
// unplugs it (the line hangs up), SIGUSR2 plugs it back in on a new terminal, whose path is printed on
// a line of its own. Lines on standard input change its log while it serves: "clear" empties it, "add N"
// appends N new records, "refill N" replaces it with N other records.
#include <QString>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sim/default_models.h"
#include "sim/log_generator.h"
#include "sim/pty_simulator.h"
#include "text/file_io.h"
#include "text/number_text.h"
#include "text/shift_jis.h"
#include "specset/spec_file.h"

namespace {

using vordane::sim::SimDevice;

// Printed whole by --help and, after the problem, by Usage. It only describes: fault names are
// matched in ParseSimFault and --log-index modes in ParseLogIndexMode, so a change there has to be
// copied here by hand.
constexpr const char* kUsage =
    "usage: vordane-devsim [--name TEXT] [--version TEXT] [--models FILE.vrx2022]\n"
    "                      [--log-records N] [--seed S] [--fault FAULT]\n"
    "                      [--log-index honour|ignore|refuse|repeat|ahead|back] [--reply-delay MS]\n"
    "                      [--log-position N]\n"
    "\n"
    "Serves a simulated device on a pseudo-terminal and prints its path.\n"
    "  --log-index MODE  what the device does with a log read position other than 0:\n"
    "                    honour (default) reads from there, ignore reads from the first record,\n"
    "                    refuse leaves the request unanswered, repeat sends the record there\n"
    "                    twice (its first read does not move on), ahead reads from the record after,\n"
    "                    back sends two records from there and then goes back to it\n"
    "  --reply-delay MS  every reply goes out MS milliseconds after its request, as over USB\n"
    "  --log-position N  the log read position it starts with, as an earlier read left it\n"
    "Lines on standard input change the log while it serves:\n"
    "  clear             empties the log\n"
    "  add N             appends N new records\n"
    "  refill N          replaces the log with N other records\n"
    "Faults:\n"
    "  silent         reads every request, answers none\n"
    "  short-ack      answers writes with one byte instead of two\n"
    "  extra-bytes    appends three junk bytes to every reply\n"
    "  drop-after=N   answers N requests, then none\n"
    "  hangup=N       answers N requests; the next one unplugs the device (the port hangs up)\n"
    "  noise          sends a burst of junk nobody asked for as it comes up\n"
    "  slow-ack=MS    acknowledges each write MS milliseconds late, as while storing to flash\n"
    "  fragment       sends every reply in 3 pieces, 30 ms apart\n"
    "  keep-position  acknowledges every log read position and takes none: records come on from\n"
    "                 where the last read stopped, past the log's end as zero bytes\n"
    "  reset=N        after N requests restarts once: selected model and log position back to 0\n"
    "  short=N        the reply to request N comes short (an acknowledgement one byte, a query half)\n"
    "  late=N:MS      the reply to request N comes MS milliseconds late\n"
    "  junk=N         three junk bytes come just before the reply to request N\n"
    "  forget=N       write request N is acknowledged but not stored\n"
    "  forget=CC:N    the N-th write of command CC (hex: 82, 85, 86, 87) is acknowledged but not\n"
    "                 carried out\n"
    "  count-byte=N:B when request N is the log count, byte B (0-3) of its reply is changed\n"
    "  clear-log=N    the log is emptied just before request N\n"
    "  refill-log=N:R the log is emptied and filled with R other records just before request N\n"
    "  add-log=N:R    R new records join the log just before request N\n"
    "The log faults leave the read position where it was.\n"
    "Signals: SIGUSR1 unplugs the device, SIGUSR2 plugs it back in on a new path (printed);\n"
    "SIGINT, SIGTERM or SIGHUP end it.\n";

// Returns the exit status rather than exiting, so that main can return the call itself. A bad
// command line ends with 2, a terminal that could not be had with 1.
int Usage(const char* problem) {
  std::fprintf(stderr, "vordane-devsim: %s\n%s", problem, kUsage);
  return 2;
}

// The end pointer decides: "12" passes, "12x" stops at the x and is refused, and an empty text
// moves the pointer nowhere. "-3" is refused by its sign. The value is written even on refusal, so
// check the result before using it.
bool ParseCount(const char* text, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= 0;
}

// Serves the log commands of standard input until it ends. Each new batch of records comes from its
// own seed, so that new records differ from the old ones.
void ServeLogCommands(vordane::sim::PtySimulator& simulator, const vordane::SpecSet& models, long seed) {
  char line[128];
  // The log that main starts with uses the seed itself, so batches begin one above it: with --seed
  // 1 the first accepted command takes 2, the next 3. A refused line uses up none.
  std::uint32_t nextSeed = static_cast<std::uint32_t>(seed) + 1;
  // The end of standard input ends this loop and its thread only; main goes on serving until a
  // signal comes.
  while (std::fgets(line, sizeof line, stdin)) {
    std::string command(line);
    while (!command.empty() && (command.back() == '\n' || command.back() == '\r')) command.pop_back();
    // Stays 0 for "clear", which then runs as a refill with no records.
    long count = 0;
    // The offsets 4 and 7 are the lengths of "add " and "refill ", blank included. ParseCount runs
    // only once the prefix has matched, so "add x" leaves both flags false and is reported below.
    const bool add = command.starts_with("add ") && ParseCount(command.c_str() + 4, count);
    const bool refill = command.starts_with("refill ") && ParseCount(command.c_str() + 7, count);
    if (!add && !refill && command != "clear") {
      std::fprintf(stderr, "vordane-devsim: unknown command %s\n", command.c_str());
      continue;
    }
    // Made before the device is locked, so that a large batch does not hold up the thread that
    // answers requests.
    const std::vector<vordane::LogRecord> records =
        vordane::sim::GenerateLog(models, static_cast<int>(count), nextSeed++);
    // AppendLog leaves the read position alone, so a reader in the middle of the log comes to the
    // new records; SetLog puts it back to 0.
    simulator.WithDevice([&](SimDevice& device) {
      if (add) {
        device.AppendLog(records);
      } else {
        device.SetLog(records);
      }
    });
    // Reports the count once the change is in: with 500 records, "add 5" prints "log 505". Without
    // the flush the line would wait in the buffer when standard output is a pipe.
    std::printf("log %d\n", simulator.WithDevice([](SimDevice& device) { return device.logRecords(); }));
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string name = vordane::sim::DefaultDeviceName();
  std::string version = "2.0";
  vordane::SpecSet models = vordane::sim::DefaultModels();
  long logRecords = 500;
  long seed = 1;
  vordane::sim::SimFault fault;
  vordane::sim::LogIndexMode logIndex = vordane::sim::LogIndexMode::Honour;
  long replyDelay = 0;
  long logPosition = 0;

  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // Tested before the check for a value, being the one option that takes none.
    if (option == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // The other options take the next argument as their value, so i moves on twice in a round. An
    // unknown option at the very end is therefore reported as lacking its value.
    if (i + 1 >= argc) return Usage(("missing value after " + option).c_str());
    const char* value = argv[++i];
    if (option == "--name") {
      const std::optional<std::string> text = vordane::ToShiftJis(QString::fromUtf8(value));
      if (!text) return Usage("the name has a character without a Shift_JIS form");
      name = *text;
    } else if (option == "--version") {
      version = value;
    } else if (option == "--models") {
      std::vector<std::uint8_t> bytes;
      const vordane::FileOutcome read = vordane::ReadWholeFile(QString::fromLocal8Bit(value), bytes);
      if (!read.ok) return Usage(read.message.toUtf8().constData());
      if (vordane::LoadSpecFile(bytes, models) == vordane::SpecLoadResult::UnexpectedFormat)
        return Usage("not a spec file");
    } else if (option == "--log-records") {
      if (!ParseCount(value, logRecords)) return Usage("--log-records needs a count");
    } else if (option == "--seed") {
      if (!ParseCount(value, seed)) return Usage("--seed needs a number");
    } else if (option == "--log-index") {
      const std::optional<vordane::sim::LogIndexMode> mode = vordane::sim::ParseLogIndexMode(value);
      if (!mode) return Usage("--log-index takes honour, ignore, refuse, repeat, ahead or back");
      logIndex = *mode;
    } else if (option == "--reply-delay") {
      if (!ParseCount(value, replyDelay)) return Usage("--reply-delay needs milliseconds");
    } else if (option == "--log-position") {
      // The position is handed over as a signed 32-bit number, so a larger one is refused here
      // rather than cut by the cast below.
      if (!ParseCount(value, logPosition) || logPosition > INT32_MAX)
        return Usage("--log-position needs a record number");
    } else if (option == "--fault") {
      const std::optional<vordane::sim::SimFault> parsed = vordane::sim::ParseSimFault(value);
      if (!parsed) return Usage("unknown fault");
      fault = *parsed;
    } else {
      return Usage(("unknown option " + option).c_str());
    }
  }

  SimDevice device;
  device.SetIdentity(name, version);
  device.SetModels(models);
  // Has to come before SetLogReadPosition: SetLog puts the position back to 0 and would undo
  // --log-position.
  device.SetLog(vordane::sim::GenerateLog(models, static_cast<int>(logRecords), static_cast<std::uint32_t>(seed)));
  device.SetFault(fault);
  device.SetLogIndexMode(logIndex);
  device.SetReplyDelay(std::chrono::milliseconds(replyDelay));
  device.SetLogReadPosition(static_cast<std::int32_t>(logPosition));

  // The serving thread inherits the blocked signals, so only sigwait below receives them.
  sigset_t handled;
  sigemptyset(&handled);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2}) sigaddset(&handled, signal);
  pthread_sigmask(SIG_BLOCK, &handled, nullptr);

  std::string error;
  // The device is moved in here. From now on it is reached through WithDevice, under the lock that
  // the serving thread takes for each answer.
  const std::unique_ptr<vordane::sim::PtySimulator> simulator =
      vordane::sim::PtySimulator::Start(std::move(device), &error);
  if (!simulator) {
    std::fprintf(stderr, "vordane-devsim: %s\n", error.c_str());
    return 1;
  }
  // Printed before the command thread starts, so that no "log N" line can come ahead of the path.
  std::printf("%s\n", simulator->path().c_str());
  std::fflush(stdout);
  std::thread(ServeLogCommands, std::ref(*simulator), std::cref(models), seed).detach();
  while (true) {
    int received = 0;
    // A signal that arrives while another is handled stays pending until this call, but equal ones
    // merge: two quick SIGUSR1 may be seen as one.
    sigwait(&handled, &received);
    if (received == SIGUSR1) {
      simulator->HangUp();
    } else if (received == SIGUSR2) {
      // Needs no SIGUSR1 before it, as Replug takes the old line down itself. After a failure the
      // loop waits on, so another SIGUSR2 can try again.
      if (!simulator->Replug(&error)) {
        std::fprintf(stderr, "vordane-devsim: %s\n", error.c_str());
        continue;
      }
      std::printf("%s\n", simulator->path().c_str());
      std::fflush(stdout);
    } else {
      return 0;
    }
  }
}
