#include "app/single_instance.h"

#include <QDir>
#include <QLocalSocket>
#include <optional>

#include "app/hand_over_frame.h"

#ifndef _WIN32
#include <QFile>
#include <QStandardPaths>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vordane {
namespace {

// A hand-over (hand_over_frame.h) is answered with one byte. The answer may wait for the running
// instance to finish its own start-up (it looks for the device then).
constexpr int kConnectTimeoutMs = 2000;
constexpr int kAnswerTimeoutMs = 30000;
constexpr int kProbeTimeoutMs = 200;
constexpr char kAcknowledgement = '+';

// Whether the socket's file belongs to another user than `user`. It is looked at before connecting: a
// listener of someone else's can only refuse or stall the start (Qt waits for a full queue by trying
// again and again), and its socket is never connected to.
bool HeldByAnotherUser(const QString& serverName, SingleInstance::UserId user) {
#ifndef _WIN32
  const QString path = QDir::isAbsolutePath(serverName) ? serverName : QDir(QDir::tempPath()).filePath(serverName);
  struct stat entry {};
  return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && entry.st_uid != user;
#else
  Q_UNUSED(serverName);
  Q_UNUSED(user);
  return false;  // a named pipe is open to its owner only
#endif
}

bool SomeoneListens(const QString& serverName) {
  if (HeldByAnotherUser(serverName, SingleInstance::CurrentUser())) return true;  // the name cannot be had
  QLocalSocket probe;
  probe.connectToServer(serverName);
  return probe.waitForConnected(kProbeTimeoutMs);
}

// The user of the program at the other end of a connected socket.
std::optional<SingleInstance::UserId> PeerUser(const QLocalSocket& socket) {
#if defined(SO_PEERCRED)
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    return std::nullopt;
  }
  return static_cast<SingleInstance::UserId>(credentials.uid);
#else
  Q_UNUSED(socket);
  return SingleInstance::CurrentUser();  // a named pipe is open to its owner only
#endif
}

bool PeerIs(const QLocalSocket& socket, SingleInstance::UserId user) { return PeerUser(socket) == user; }

}  // namespace

SingleInstance::UserId SingleInstance::CurrentUser() {
#ifdef _WIN32
  return 0;
#else
  return static_cast<UserId>(::getuid());
#endif
}

QString SingleInstance::DefaultServerName() {
#ifdef _WIN32
  return QStringLiteral("set_vordane2022-") + QDir::home().dirName();
#else
  // In the user's own runtime folder (mode 0700) when there is one. Without it the socket lies in the
  // shared temporary folder, where another user could take the name first: the peer checks on both
  // ends keep paths from reaching that user.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty()) return QDir(runtime).filePath(QStringLiteral("set_vordane2022.socket"));
  return QStringLiteral("set_vordane2022-") + QString::number(CurrentUser());
#endif
}

bool SingleInstance::HandToRunningInstance(const QString& serverName, const QString& file, UserId trustedUser) {
  const std::optional<QByteArray> frame = EncodeHandOver(file.toUtf8());
  if (!frame || HeldByAnotherUser(serverName, trustedUser)) return false;
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  if (!PeerIs(socket, trustedUser)) return false;  // someone else's listener: start on our own
  socket.write(*frame);
  if (!socket.waitForBytesWritten(kConnectTimeoutMs)) return false;
  if (!socket.waitForReadyRead(kAnswerTimeoutMs)) return false;
  return socket.read(1) == QByteArray(1, kAcknowledgement);
}

bool SingleInstance::Listen(const QString& serverName) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  // Listening would take the name over even from a live instance, so ask first.
  if (SomeoneListens(serverName)) return false;
  // Nobody answers: whatever is left on the name is from an instance that did not end cleanly.
  QLocalServer::removeServer(serverName);
  return server_.listen(serverName);
}

void SingleInstance::Serve() {
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection, Qt::UniqueConnection);
  OnConnection();
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIs(*socket, trustedUser_)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(*socket); });
    Answer(*socket);  // its hand-over may have come in before Serve
  }
}

void SingleInstance::Answer(QLocalSocket& socket) {
  const HandOverDecoding frame = DecodeHandOver(socket.peek(kHandOverLengthBytes + kLongestHandOverPath));
  if (frame.state == HandOverDecoding::State::Refused) {
    socket.abort();
    return;
  }
  if (frame.state == HandOverDecoding::State::Incomplete) return;
  socket.skip(frame.frameBytes);
  socket.write(QByteArray(1, kAcknowledgement));
  socket.flush();
  emit activationRequested();
  if (!frame.path.isEmpty()) emit fileReceived(QString::fromUtf8(frame.path));
}

}  // namespace vordane
