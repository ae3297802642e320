#include "app/single_instance.h"

#include <QDir>
#include <QLocalSocket>

#ifndef _WIN32
#include <QStandardPaths>
#include <unistd.h>
#endif

namespace vordane {
namespace {

// A hand-over is one line (the file, possibly empty) answered with one byte. The answer may wait for
// the running instance to finish its own start-up (it looks for the device then).
constexpr int kConnectTimeoutMs = 2000;
constexpr int kAnswerTimeoutMs = 30000;
constexpr int kProbeTimeoutMs = 200;
constexpr char kAcknowledgement = '+';
constexpr qint64 kLongestLine = 64 * 1024;

bool SomeoneListens(const QString& serverName) {
  QLocalSocket probe;
  probe.connectToServer(serverName);
  return probe.waitForConnected(kProbeTimeoutMs);
}

}  // namespace

QString SingleInstance::DefaultServerName() {
#ifdef _WIN32
  return QStringLiteral("set_vordane2022-") + QDir::home().dirName();
#else
  // In the user's own runtime folder (mode 0700), where no other user can put a socket of theirs to
  // receive the files handed over.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty()) return QDir(runtime).filePath(QStringLiteral("set_vordane2022.socket"));
  return QStringLiteral("set_vordane2022-") + QString::number(getuid());
#endif
}

bool SingleInstance::HandToRunningInstance(const QString& serverName, const QString& file) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(file.toUtf8() + '\n');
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
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(*socket); });
    Answer(*socket);  // its line may have come in before Serve
  }
}

void SingleInstance::Answer(QLocalSocket& socket) {
  if (!socket.canReadLine()) {
    if (socket.bytesAvailable() > kLongestLine) socket.abort();
    return;
  }
  QByteArray line = socket.readLine();
  line.chop(1);
  socket.write(QByteArray(1, kAcknowledgement));
  socket.flush();
  emit activationRequested();
  if (!line.isEmpty()) emit fileReceived(QString::fromUtf8(line));
}

}  // namespace vordane
