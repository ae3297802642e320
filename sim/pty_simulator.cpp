#include "sim/pty_simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vordane::sim {
namespace {

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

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
  auto fail = [&](const char* what) -> std::unique_ptr<PtySimulator> {
    if (error) *error = SystemError(what);
    return nullptr;
  };
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return fail("posix_openpt");
  char name[128];
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
    ::close(master);
    return fail("pseudo-terminal");
  }
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios mode{};
  int wake[2] = {-1, -1};
  // Raw at once: an echoing slave would send every reply back to the simulator as a request.
  if (slave < 0 || ::tcgetattr(slave, &mode) != 0 || (::cfmakeraw(&mode), ::tcsetattr(slave, TCSANOW, &mode)) != 0 ||
      ::pipe2(wake, O_CLOEXEC) != 0) {
    std::unique_ptr<PtySimulator> none = fail("pseudo-terminal slave");
    if (slave >= 0) ::close(slave);
    ::close(master);
    return none;
  }
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  return std::unique_ptr<PtySimulator>(new PtySimulator(std::move(device), master, slave, wake[0], wake[1], name));
}

PtySimulator::PtySimulator(SimDevice device, int master, int slave, int wakeRead, int wakeWrite, std::string path)
    : device_(std::move(device)),
      master_(master),
      slave_(slave),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      path_(std::move(path)),
      thread_([this] { Serve(); }) {}

PtySimulator::~PtySimulator() {
  const char stop = 1;
  while (::write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  for (const int fd : {master_, slave_, wakeRead_, wakeWrite_}) ::close(fd);
}

void PtySimulator::Serve() {
  std::vector<std::uint8_t> in(64 * 1024);
  std::vector<std::uint8_t> out;
  while (WaitFor(master_, POLLIN, wakeRead_)) {
    const ssize_t got = ::read(master_, in.data(), in.size());
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) return;
    out.clear();
    {
      std::lock_guard lock(mutex_);
      device_.Feed(std::span(in).first(static_cast<std::size_t>(got)), out);
    }
    if (!WriteAllToMaster(out)) return;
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
