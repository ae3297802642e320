/*
 * Runs the tool in two ways. RunVordanectl spawns the built program and gathers its output through
 * pipes until it ends or its deadline passes; RunInProcess finds the command in the tool's tables
 * and calls it here, with the standard streams redirected to files in memory. Both return an
 * Outcome, and both first point XDG_DATA_HOME at the same temporary folder. The remaining
 * functions locate, read and write test files.
 */
#include "tests/cli/run_vordanectl.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "cli/cli_command.h"
#include "cli/parsed_args.h"

// Handed to the child, which is how the XDG_DATA_HOME set below reaches it.
extern char** environ;

namespace vordane::test {
namespace {

using Clock = std::chrono::steady_clock;

// Drops what is left below a millisecond: 1 s and 2500 µs give 1002.
std::chrono::milliseconds Ms(const timeval& time) {
  return std::chrono::milliseconds(static_cast<long long>(time.tv_sec) * 1000 + time.tv_usec / 1000);
}

// Reads what is waiting on `fd` into `text`; false once the writer has closed it.
bool Drain(int fd, std::string& text) {
  std::array<char, 4096> chunk;
  while (true) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got > 0) {
      text.append(chunk.data(), static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      // `fd` must be non-blocking: EAGAIN then means empty but still open, and gives true. End of
      // file, or another error, gives false.
      return got < 0 && errno == EAGAIN;
    }
  }
}

// Everything written to the file descriptor `fd`, from the start.
std::string Contents(int fd) {
  std::string text;
  std::array<char, 4096> chunk;
  for (off_t at = 0;;) {
    // Reads at its own offset. The stream shares the file's offset, which stands after the last
    // byte written, so a plain read would find nothing.
    const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(chunk.data(), static_cast<std::size_t>(got));
    at += got;
  }
}

// While one lives, what this process writes to a standard stream goes to a file in memory.
class CaughtStream {
 public:
  CaughtStream(FILE* stream, const char* name)
      : stream_(stream), fd_(::fileno(stream)), file_(::memfd_create(name, MFD_CLOEXEC)), saved_(::dup(fd_)) {
    // Text buffered earlier belongs to the real stream, so it is flushed before the descriptor is
    // redirected.
    std::fflush(stream_);
    if (file_ < 0 || saved_ < 0 || ::dup2(file_, fd_) < 0) ADD_FAILURE() << "cannot catch " << name;
  }
  ~CaughtStream() {
    Release();
    for (const int fd : {file_, saved_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  CaughtStream(const CaughtStream&) = delete;
  CaughtStream& operator=(const CaughtStream&) = delete;

  // Puts the stream back; returns what was written meanwhile.
  std::string Release() {
    // Only the first call returns the text; the destructor's later call then does nothing.
    if (saved_ < 0 || released_) return {};
    released_ = true;
    // Flushed while the descriptor still leads to the memory file, or the last buffered text would
    // reach the real stream.
    std::fflush(stream_);
    ::dup2(saved_, fd_);
    return Contents(file_);
  }

 private:
  FILE* stream_;
  int fd_;
  int file_;
  int saved_;
  bool released_ = false;
};

}  // namespace

QString DataHome() {
  // Created at the first call and kept until the process exits, so all runs share one folder.
  static const QTemporaryDir home;
  return home.path();
}

// Started by hand rather than through QProcess, so that the child's own resource use can be had from
// wait4. The process is watched through a pidfd, so a child that closes its output early still counts
// as running until it really ends.
Outcome RunVordanectl(const QStringList& args, std::chrono::milliseconds deadline) {
  // The tool's data folder (its default archive) is the test's own, never the user's.
  ::setenv("XDG_DATA_HOME", DataHome().toLocal8Bit().constData(), 1);
  Outcome run;
  std::vector<std::string> words = {VORDANECTL_PATH};
  for (const QString& arg : args) words.push_back(arg.toStdString());
  // The pointers are taken only once `words` is complete, since a vector that grows moves its
  // strings.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int out[2];
  int err[2];
  // Close-on-exec leaves the child only the copies made by adddup2. Drain() needs the reading ends
  // to be non-blocking.
  if (::pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(err, O_CLOEXEC | O_NONBLOCK) != 0) {
    ADD_FAILURE() << "no pipe";
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  // The parent's writing ends are closed next; while they stayed open, the pipes would never
  // report their end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  // pidfd_open through syscall(): the C library's header for it lacks C linkage in C++ here.
  const int process = spawned == 0 ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1;
  if (process < 0) {
    ADD_FAILURE() << "vordanectl could not be started";
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }

  bool outOpen = true;
  bool errOpen = true;
  bool ended = false;
  while (outOpen || errOpen || !ended) {
    // Rounded up, so that the last 0.4 ms count as 1 and the loop does not give up early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(start + deadline - Clock::now());
    if (left.count() <= 0) break;
    // poll() skips a descriptor of -1. A source that is done is taken out this way, or it would
    // report itself again at once and the loop would spin.
    pollfd fds[3] = {
        {outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}, {ended ? -1 : process, POLLIN, 0}};
    // After an interrupted call the revents are still 0, so nothing is read and the time left is
    // worked out again.
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    if (fds[0].revents) outOpen = Drain(out[0], run.out);
    if (fds[1].revents) errOpen = Drain(err[0], run.err);
    if (fds[2].revents) ended = true;
  }
  const bool inTime = ended && !outOpen && !errOpen;
  // The child has not been waited for yet, so `pid` is still its own even if it has ended and only
  // a pipe was held open.
  if (!inTime) ::kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.wall = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  run.cpu = Ms(usage.ru_utime) + Ms(usage.ru_stime);
  for (const int fd : {out[0], err[0], process}) ::close(fd);
  // In both failing branches exitCode keeps its -1, which no ordinary exit gives.
  if (!inTime) {
    ADD_FAILURE() << "vordanectl did not finish within " << deadline.count() << " ms";
  } else if (!WIFEXITED(status)) {
    ADD_FAILURE() << "vordanectl did not end normally";
  } else {
    run.exitCode = WEXITSTATUS(status);
  }
  return run;
}

Outcome RunInProcess(const QStringList& args, cli::DevicePorts& ports) {
  ::setenv("XDG_DATA_HOME", DataHome().toLocal8Bit().constData(), 1);
  QStringList words = cli::CommandFirst(args);
  // Without any words the name is empty, and the lookup ends in "no command".
  const QString name = words.value(0);
  if (!words.isEmpty()) words.removeFirst();
  const std::vector<cli::Command> deviceCommands = cli::DeviceCommandsOn(ports);
  // Points into the tables; `deviceCommands` must therefore live until the command has run.
  const cli::Command* command = nullptr;
  for (const std::span<const cli::Command> commands :
       {cli::FileCommands(), std::span<const cli::Command>(deviceCommands), cli::ArchiveCommands()}) {
    for (const cli::Command& candidate : commands) {
      if (name == QString::fromLatin1(candidate.name)) command = &candidate;
    }
  }
  Outcome run;
  if (!command) {
    ADD_FAILURE() << "no command " << name.toStdString();
    return run;
  }
  const Clock::time_point start = Clock::now();
  // If the command throws, the destructors still put both streams back.
  CaughtStream out(stdout, "stdout");
  CaughtStream err(stderr, "stderr");
  run.exitCode = command->run(words);
  run.err = err.Release();
  run.out = out.Release();
  run.wall = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  return run;
}

QString Fixture(const char* name) { return QStringLiteral(VORDANE_TEST_DATA "/") + QString::fromUtf8(name); }

Bytes ReadBytes(const QString& path) {
  // A file that cannot be opened gives no bytes rather than an error.
  std::ifstream file(path.toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const QString& path, const Bytes& bytes) {
  std::ofstream file(path.toStdString(), std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vordane::test
