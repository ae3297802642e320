#pragma once
// One program per user: a second start hands its file to the running instance, which loads it as Open
// does and comes to the front, and then exits. The instances meet on a local socket; a socket left
// behind by a crashed instance is removed by the next start. Both ends make sure the other end belongs
// to the same user, so that no other user's program ever learns a path or hands one over.

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace vordane {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // A user id of the platform (unused where the platform keeps the socket private by itself).
  using UserId = unsigned int;
  static UserId CurrentUser();

  // The socket name for this user.
  static QString DefaultServerName();

  // Hands `file` (absolute path, or empty for "come to the front") to a running instance owned by
  // `trustedUser`. True when one took it: the caller exits.
  static bool HandToRunningInstance(const QString& serverName, const QString& file, UserId trustedUser = CurrentUser());

  // Only connections from a program of this user are served.
  explicit SingleInstance(UserId trustedUser = CurrentUser()) : trustedUser_(trustedUser) {}

  // Claims the name as the running instance. False when another instance answers on it (it started at
  // the same moment: hand over to it) or the socket cannot be had.
  bool Listen(const QString& serverName);
  // Starts taking hand-overs, those that waited since Listen included. Until then a second start waits
  // for its answer, so nothing it hands over is taken before the program can act on it.
  void Serve();

 signals:
  void activationRequested();
  void fileReceived(const QString& path);

 private:
  void OnConnection();
  void Answer(QLocalSocket& socket);

  UserId trustedUser_;
  QLocalServer server_;
};

}  // namespace vordane
