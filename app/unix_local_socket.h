#pragma once
// A local stream socket on a socket file, with the part of QLocalSocket's and QLocalServer's interface
// that the single-instance hand-over uses, so that the same code runs over Qt's classes elsewhere.
// Qt's own classes live in QtNetwork, whose loading (with its Kerberos and proxy libraries) was a
// noticeable part of every start for this one socket.
//
// A name that is not an absolute path lies in the temporary folder, as with Qt's classes. The socket
// file is created in a folder of its own with mode 0700, made 0600 and only then moved to its name, so
// that no other user can connect in between.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <deque>

class QSocketNotifier;

namespace vordane {

class UnixLocalSocket : public QObject {
  Q_OBJECT

 public:
  enum LocalSocketState { UnconnectedState, ConnectingState, ConnectedState };

  explicit UnixLocalSocket(QObject* parent = nullptr);
  ~UnixLocalSocket() override;

  // The connecting end; its waits block the calling thread.
  void connectToServer(const QString& name);
  bool waitForConnected(int msecs);
  bool waitForBytesWritten(int msecs);
  bool waitForReadyRead(int msecs);

  // Both ends. What is written is sent as far as the other end takes it at once, the rest by the waits,
  // by flush() or, on an end that an event loop serves, when the socket can take it.
  qint64 write(const QByteArray& bytes);
  bool flush();
  qint64 bytesAvailable() const { return received_.size(); }
  QByteArray peek(qint64 count) const { return received_.left(count); }
  qint64 skip(qint64 count);
  QByteArray read(qint64 count);
  void abort();

  LocalSocketState state() const { return state_; }
  qintptr socketDescriptor() const { return fd_; }

 signals:
  void readyRead();
  void disconnected();

 private:
  friend class UnixLocalServer;
  // Takes over an accepted connection, served by the event loop.
  void Adopt(int fd);
  // Waits until the socket can be read or written (POLLIN or POLLOUT); false on time-out or error.
  bool Poll(short events, int msecs) const;
  // Reads what has arrived; false when the other end closed the connection or it failed.
  bool Receive();
  // Ends the connection; what was received stays readable, what was not sent yet is dropped.
  void Close();
  void OnReadable();
  void OnWritable();
  void WatchWrites();

  int fd_ = -1;
  LocalSocketState state_ = UnconnectedState;
  QByteArray connectingTo_;  // the socket file's path
  QByteArray received_;
  QByteArray pending_;  // written, not yet sent
  QSocketNotifier* readNotifier_ = nullptr;
  QSocketNotifier* writeNotifier_ = nullptr;
};

class UnixLocalServer : public QObject {
  Q_OBJECT

 public:
  enum SocketOption { UserAccessOption };

  explicit UnixLocalServer(QObject* parent = nullptr);
  ~UnixLocalServer() override;

  // The socket file is always open to its owner only.
  void setSocketOptions(SocketOption) {}
  bool listen(const QString& name);
  // Removes the socket file that `name` stands for; true when none is left.
  static bool removeServer(const QString& name);
  // The next connection not yet taken, a child of the server; null when there is none.
  UnixLocalSocket* nextPendingConnection();

 signals:
  void newConnection();

 private:
  void OnIncoming();

  int fd_ = -1;
  QString path_;
  QSocketNotifier* notifier_ = nullptr;
  std::deque<UnixLocalSocket*> pending_;
};

}  // namespace vordane
