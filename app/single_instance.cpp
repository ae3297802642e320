#include "app/single_instance.h"

#include <QLocalSocket>
#include <optional>

#include "app/hand_over_frame.h"
#include "app/single_instance_peer.h"

namespace vordane {
namespace {

// A hand-over (hand_over_frame.h) is answered with one byte. The answer may wait for the running
// instance to finish its own start-up (it looks for the device then).
constexpr int kConnectTimeoutMs = 2000;
constexpr int kAnswerTimeoutMs = 30000;
constexpr int kProbeTimeoutMs = 200;
constexpr char kAcknowledgement = '+';

bool SomeoneListens(const QString& serverName) {
  if (HeldByAnotherUser(serverName, SingleInstance::CurrentUser())) return true;  // the name cannot be had
  QLocalSocket probe;
  probe.connectToServer(serverName);
  return probe.waitForConnected(kProbeTimeoutMs);
}

bool PeerIs(const QLocalSocket& socket, SingleInstance::UserId user) { return PeerUser(socket) == user; }

}  // namespace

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
