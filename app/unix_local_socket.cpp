/*
 * Carries a byte stream between two processes over a Unix socket file: one class listens and
 * accepts, the other is either end of a connection. A connecting end has no notifiers and moves
 * data only when its caller writes, flushes or waits, while an accepted end gets its descriptor
 * through Adopt and is driven by the event loop. Bytes pass through two buffers, one for what has
 * arrived and one for what is still to be sent, and sends and receives on the descriptor never
 * block. Every way of ending a connection runs through Close, which resets descriptor, notifiers
 * and state together.
 */
#include "app/unix_local_socket.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vordane {
namespace {

constexpr int kBacklog = 16;

// Client, server and removeServer all resolve names here, so the same name leads each of them to
// the same file.
QString SocketPath(const QString& name) {
  return QDir::isAbsolutePath(name) ? name : QDir(QDir::tempPath()).filePath(name);
}

// False when the path does not fit a socket address.
bool ToAddress(const QByteArray& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // One byte stays free for the terminating zero that the cleared address supplies: with a
  // 108-byte sun_path, 107 bytes fit and 108 are refused.
  if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) return false;
  std::copy(path.begin(), path.end(), address.sun_path);
  return true;
}

int ConnectTo(int fd, const sockaddr_un& address) {
  int result = 0;
  do {
    result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  return result;
}

int RemainingMs(const QDeadlineTimer& deadline) { return static_cast<int>(std::max<qint64>(0, deadline.remainingTime())); }

}  // namespace

UnixLocalSocket::UnixLocalSocket(QObject* parent) : QObject(parent) {}

UnixLocalSocket::~UnixLocalSocket() {
  if (fd_ >= 0) ::close(fd_);
}

// Reports nothing itself: the outcome is in state(), and any failure other than a full queue
// leaves it unconnected.
void UnixLocalSocket::connectToServer(const QString& name) {
  // Must come before fd_ is overwritten, or the old descriptor would leak.
  abort();
  sockaddr_un address{};
  connectingTo_ = QFile::encodeName(SocketPath(name));
  if (!ToAddress(connectingTo_, address)) return;
  fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return;
  if (ConnectTo(fd_, address) == 0) {
    state_ = ConnectedState;
    return;
  }
  // A listener whose queue is full: waitForConnected tries once more, waiting for room.
  if (errno == EAGAIN) {
    // The descriptor stays open and unconnected, and waitForConnected uses it again with the path
    // kept in connectingTo_.
    state_ = ConnectingState;
    return;
  }
  abort();
}

bool UnixLocalSocket::waitForConnected(int msecs) {
  if (state_ != ConnectingState) return state_ == ConnectedState;
  // The blocking connect waits for room in the queue for as long as the send time-out allows.
  const int waitMs = std::max(msecs, 1);  // a time-out of 0 would wait for ever
  // 1500 ms becomes 1 s and 500,000 µs.
  const timeval timeout{waitMs / 1000, (waitMs % 1000) * 1000};
  const int flags = ::fcntl(fd_, F_GETFL);
  sockaddr_un address{};
  // The steps run in order and stop at the first failure. Non-blocking mode is lifted just for the
  // connect and then restored.
  const bool connected = flags >= 0 && ToAddress(connectingTo_, address) &&
                         ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) == 0 &&
                         ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == 0 && ConnectTo(fd_, address) == 0 &&
                         ::fcntl(fd_, F_SETFL, flags) == 0;
  if (!connected) {
    abort();
    return false;
  }
  state_ = ConnectedState;
  return true;
}

// The result counts the bytes accepted into the buffer, not those sent; waitForBytesWritten tells
// whether the buffer was emptied.
qint64 UnixLocalSocket::write(const QByteArray& bytes) {
  if (state_ != ConnectedState) return -1;
  pending_ += bytes;
  flush();
  // Only an adopted end has a read notifier; a connecting end keeps the rest until its next flush
  // or wait.
  if (!pending_.isEmpty() && readNotifier_) WatchWrites();
  return bytes.size();
}

bool UnixLocalSocket::flush() {
  bool sent = false;
  while (fd_ >= 0 && !pending_.isEmpty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE, which
    // would by default end the process.
    const ssize_t count = ::send(fd_, pending_.constData(), static_cast<std::size_t>(pending_.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count > 0) {
      // A send may take only part: if 10 of 25 bytes go, the other 15 move to the front for the
      // next turn.
      pending_.remove(0, count);
      sent = true;
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN means that the socket is full and the rest stays queued; other errors end the
      // connection, which also empties the queue.
      if (count < 0 && errno != EAGAIN) Close();
      break;
    }
  }
  return sent;
}

bool UnixLocalSocket::waitForBytesWritten(int msecs) {
  // One deadline spans all rounds, so slow partial sends cannot stretch the wait.
  const QDeadlineTimer deadline(msecs);
  while (state_ == ConnectedState && !pending_.isEmpty()) {
    if (!Poll(POLLOUT, RemainingMs(deadline))) return false;
    flush();
  }
  // An empty buffer alone proves nothing, since a failed flush clears it too through Close.
  return state_ == ConnectedState;
}

bool UnixLocalSocket::waitForReadyRead(int msecs) {
  if (state_ != ConnectedState) return false;
  // Only bytes that arrive during this call count; data already buffered does not make it return
  // true.
  const qint64 before = received_.size();
  if (!Poll(POLLIN, msecs)) return false;
  if (!Receive()) Close();  // what came before the end stays readable
  return received_.size() > before;
}

qint64 UnixLocalSocket::skip(qint64 count) {
  const qint64 skipped = std::min(count, bytesAvailable());
  received_.remove(0, skipped);
  return skipped;
}

QByteArray UnixLocalSocket::read(qint64 count) {
  const QByteArray bytes = received_.left(count);
  received_.remove(0, bytes.size());
  return bytes;
}

void UnixLocalSocket::abort() {
  received_.clear();
  Close();
}

void UnixLocalSocket::Close() {
  const bool wasConnected = state_ == ConnectedState;
  // A notifier may be the one whose signal is being handled: it goes when control is back in the loop.
  for (QSocketNotifier* notifier : {readNotifier_, writeNotifier_}) {
    if (!notifier) continue;
    // Disabled before the descriptor is closed, because deleteLater leaves the notifier alive for
    // a while and the number may be reused.
    notifier->setEnabled(false);
    notifier->deleteLater();
  }
  readNotifier_ = writeNotifier_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  state_ = UnconnectedState;
  pending_.clear();
  // Emitted last, so that a handler finds the socket fully reset; an attempt that never connected
  // emits nothing.
  if (wasConnected) emit disconnected();
}

void UnixLocalSocket::Adopt(int fd) {
  fd_ = fd;
  state_ = ConnectedState;
  readNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(readNotifier_, &QSocketNotifier::activated, this, &UnixLocalSocket::OnReadable);
}

bool UnixLocalSocket::Poll(short events, int msecs) const {
  const QDeadlineTimer deadline(msecs);
  pollfd watched{fd_, events, 0};
  int ready = 0;
  do {
    ready = ::poll(&watched, 1, RemainingMs(deadline));
  } while (ready < 0 && errno == EINTR);
  // A closed other end counts as readable: the read then finds the end of the stream.
  return ready > 0 && (watched.revents & (events | POLLHUP)) != 0 && (watched.revents & POLLNVAL) == 0;
}

// Drains the socket until EAGAIN, so one notification can cover many chunks; a count of 0 is the
// end of the stream.
bool UnixLocalSocket::Receive() {
  char chunk[4096];
  for (;;) {
    const ssize_t count = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (count > 0) {
      received_.append(chunk, count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      return count < 0 && errno == EAGAIN;
    }
  }
}

void UnixLocalSocket::OnReadable() {
  const qint64 before = received_.size();
  const bool open = Receive();
  // A readyRead handler may delete this socket or abort it, hence the guard and the state check
  // before Close.
  const QPointer<UnixLocalSocket> self(this);
  if (received_.size() > before) emit readyRead();
  if (self && !open && state_ == ConnectedState) Close();
}

// Enabled only while bytes are waiting: a socket with room is always writable and would wake the
// event loop without pause.
void UnixLocalSocket::WatchWrites() {
  if (!writeNotifier_) {
    writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &UnixLocalSocket::OnWritable);
  }
  writeNotifier_->setEnabled(true);
}

void UnixLocalSocket::OnWritable() {
  flush();
  // The flush may have closed the connection, which sets writeNotifier_ to null.
  if (pending_.isEmpty() && writeNotifier_) writeNotifier_->setEnabled(false);
}

UnixLocalServer::UnixLocalServer(QObject* parent) : QObject(parent) {}

UnixLocalServer::~UnixLocalServer() {
  // A server that never listened has no socket file of its own and must not remove one.
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(QFile::encodeName(path_).constData());
}

bool UnixLocalServer::listen(const QString& name) {
  if (fd_ >= 0) return false;
  const QString path = SocketPath(name);
  sockaddr_un address{};
  if (!ToAddress(QFile::encodeName(path), address)) return false;
  // Bound in a folder of its own (mode 0700), so that nobody else can connect before the mode is set.
  QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.set_vordane2022-XXXXXX"));
  if (!::mkdtemp(folder.data())) return false;
  const QByteArray bound = folder + "/s";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un boundAddress{};
  // The rename comes last, so the public name appears only once the socket is listening, and it
  // replaces a file already there. The clean-up below then finds no file to unlink, but after an
  // earlier failure it removes the bound one.
  const bool ok = fd >= 0 && ToAddress(bound, boundAddress) &&
                  ::bind(fd, reinterpret_cast<const sockaddr*>(&boundAddress), sizeof boundAddress) == 0 &&
                  ::chmod(bound.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, kBacklog) == 0 &&
                  ::rename(bound.constData(), QFile::encodeName(path).constData()) == 0;
  ::unlink(bound.constData());
  ::rmdir(folder.constData());
  if (!ok) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  fd_ = fd;
  path_ = path;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &UnixLocalServer::OnIncoming);
  return true;
}

bool UnixLocalServer::removeServer(const QString& name) {
  return ::unlink(QFile::encodeName(SocketPath(name)).constData()) == 0 || errno == ENOENT;
}

// The caller may delete the socket sooner; otherwise, as a child, it goes with the server.
UnixLocalSocket* UnixLocalServer::nextPendingConnection() {
  if (pending_.empty()) return nullptr;
  UnixLocalSocket* socket = pending_.front();
  pending_.pop_front();
  return socket;
}

void UnixLocalServer::OnIncoming() {
  for (;;) {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    auto* socket = new UnixLocalSocket(this);
    socket->Adopt(fd);
    // Queued before the signal, so that a handler can take it at once with nextPendingConnection.
    pending_.push_back(socket);
    emit newConnection();
  }
}

}  // namespace vordane
