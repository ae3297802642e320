#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "app/single_instance_peer.h"

namespace vordane {

bool HeldByAnotherUser(const QString& serverName, SingleInstance::UserId user) {
  const QString path = QDir::isAbsolutePath(serverName) ? serverName : QDir(QDir::tempPath()).filePath(serverName);
  struct stat entry {};
  return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 && entry.st_uid != user;
}

std::optional<SingleInstance::UserId> PeerUser(const QLocalSocket& socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
    return std::nullopt;
  }
  return static_cast<SingleInstance::UserId>(credentials.uid);
}

SingleInstance::UserId SingleInstance::CurrentUser() { return static_cast<UserId>(::getuid()); }

QString SingleInstance::DefaultServerName() {
  // In the user's own runtime folder (mode 0700) when there is one. Without it the socket lies in the
  // shared temporary folder, where another user could take the name first: the peer checks on both
  // ends keep paths from reaching that user.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty()) return QDir(runtime).filePath(QStringLiteral("set_vordane2022.socket"));
  return QStringLiteral("set_vordane2022-") + QString::number(CurrentUser());
}

}  // namespace vordane
