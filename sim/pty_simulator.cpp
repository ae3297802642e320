#include "sim/pty_simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vordane::sim {
namespace {

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

void CloseIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Waits until `fd` is ready for `events` or the wake pipe says stop; false on stop or error.
bool WaitFor(int fd, short events, int wake) {
  pollfd fds[2] = {{fd, events, 0}, {wake, POLLIN, 0}};
  while (true) {
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (fds[1].revents & POLLIN)) return false;
    if (fds[0].revents & (events | POLLERR | POLLHUP)) return (fds[0].revents & events) != 0;
  }
}

}  // namespace

std::unique_ptr<PtySimulator> PtySimulator::Start(SimDevice device, std::string* error) {
  return Start(std::move(device), Pause(), error);
}

std::unique_ptr<PtySimulator> PtySimulator::Start(SimDevice device, Pause pause, std::string* error) {
  int wake[2] = {-1, -1};
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (error) *error = SystemError("pipe");
    return nullptr;
  }
  std::unique_ptr<PtySimulator> simulator(new PtySimulator(std::move(device), std::move(pause), wake[0], wake[1]));
  if (!simulator->OpenLine(error)) return nullptr;
  simulator->StartServing();
  return simulator;
}

PtySimulator::PtySimulator(SimDevice device, Pause pause, int wakeRead, int wakeWrite)
    : device_(std::move(device)), pause_(std::move(pause)), wakeRead_(wakeRead), wakeWrite_(wakeWrite) {}

PtySimulator::~PtySimulator() {
  StopServing();
  for (int* fd : {&master_, &slave_, &wakeRead_, &wakeWrite_}) CloseIfOpen(*fd);
}

// A new pseudo-terminal, raw at once: an echoing slave would send every reply back as a request. The
// slave of an earlier line is closed only now, so the new line cannot get the old number.
bool PtySimulator::OpenLine(std::string* error) {
  auto fail = [&](const char* what, int master, int slave) {
    if (error) *error = SystemError(what);
    CloseIfOpen(slave);
    CloseIfOpen(master);
    return false;
  };
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return fail("posix_openpt", -1, -1);
  std::array<char, 128> name{};
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name.data(), name.size()) != 0) {
    return fail("pseudo-terminal", master, -1);
  }
  const int slave = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios mode{};
  if (slave < 0 || ::tcgetattr(slave, &mode) != 0 || (::cfmakeraw(&mode), ::tcsetattr(slave, TCSANOW, &mode)) != 0) {
    return fail("pseudo-terminal slave", master, slave);
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  CloseIfOpen(slave_);
  master_ = master;
  slave_ = slave;
  path_ = name.data();
  hungUp_ = false;
  return true;
}

// Closing the master hangs the slave up for every descriptor on it, the simulator's own included.
void PtySimulator::CloseMaster() {
  hungUp_ = true;
  CloseIfOpen(master_);
}

void PtySimulator::StartServing() {
  thread_ = std::thread([this] { Serve(); });
}

void PtySimulator::StopServing() {
  if (!thread_.joinable()) return;
  const char stop = 1;
  while (::write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  char drained[16];
  while (::read(wakeRead_, drained, sizeof drained) > 0) {
  }
}

void PtySimulator::HangUp() {
  StopServing();
  if (master_ < 0) return;
  {
    std::lock_guard lock(mutex_);
    device_.Unplug();
  }
  CloseMaster();
}

bool PtySimulator::Replug(std::string* error) {
  StopServing();
  {
    std::lock_guard lock(mutex_);
    device_.Unplug();
  }
  CloseMaster();
  if (!OpenLine(error)) return false;
  StartServing();
  return true;
}

void PtySimulator::Serve() {
  std::vector<std::uint8_t> greeting;
  {
    std::lock_guard lock(mutex_);
    greeting = device_.PowerUp();
  }
  if (!WriteAllToMaster(greeting)) return;
  std::vector<std::uint8_t> in(64 * 1024);
  while (WaitFor(master_, POLLIN, wakeRead_)) {
    const ssize_t got = ::read(master_, in.data(), in.size());
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) return;
    SimOutput output;
    {
      std::lock_guard lock(mutex_);
      output = device_.Respond(std::span(in).first(static_cast<std::size_t>(got)));
    }
    if (!Send(output)) return;
  }
}

// False when serving ends: a stop, a failed write, or the device hanging the line up.
bool PtySimulator::Send(const SimOutput& output) {
  for (const SimPiece& piece : output.pieces) {
    if (piece.pause.count() > 0 && !PauseFor(piece.pause)) return false;
    if (!WriteAllToMaster(piece.bytes)) return false;
  }
  if (output.hangUp) CloseMaster();
  return !output.hangUp;
}

// False when a stop came during the pause. An injected pause is waited out; a stop that came meanwhile
// is seen by the next wait, as the wake pipe stays readable until StopServing drains it.
bool PtySimulator::PauseFor(std::chrono::milliseconds length) {
  if (pause_) {
    pause_(length);
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + length;
  while (true) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    pollfd wake{wakeRead_, POLLIN, 0};
    const int ready = ::poll(&wake, 1, static_cast<int>(left.count()));
    if (ready > 0) return false;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool PtySimulator::WriteAllToMaster(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && errno == EAGAIN) {
      if (!WaitFor(master_, POLLOUT, wakeRead_)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace vordane::sim
