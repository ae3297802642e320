// The single instance's own local socket, against a plain POSIX end on the other side.
#include "app/unix_local_socket.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vordane::test {
namespace {

// A listening socket made with the system's calls alone; -1 on failure.
int ListenOn(const QString& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray bytes = path.toLocal8Bit();
  if (fd < 0 || static_cast<std::size_t>(bytes.size()) >= sizeof address.sun_path) return -1;
  std::copy(bytes.begin(), bytes.end(), address.sun_path);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The running instance may answer and go at once (it was closing): the answer still counts.
TEST(UnixLocalSocketTest, WhatCameBeforeTheOtherEndClosedStaysReadable) {
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("instance"));
  const int listener = ListenOn(path);
  ASSERT_GE(listener, 0);

  UnixLocalSocket socket;
  socket.connectToServer(path);
  ASSERT_TRUE(socket.waitForConnected(2000));
  const int accepted = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(accepted, 0);
  ASSERT_EQ(::write(accepted, "+", 1), 1);
  ::close(accepted);
  ::close(listener);

  ASSERT_TRUE(socket.waitForReadyRead(2000));
  EXPECT_EQ(socket.read(1), QByteArray("+"));
  // The end of the stream was seen too: nothing more will come.
  EXPECT_FALSE(socket.waitForReadyRead(0));
  EXPECT_EQ(socket.state(), UnixLocalSocket::UnconnectedState);
}

TEST(UnixLocalSocketTest, NobodyListeningIsNoConnection) {
  const QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  UnixLocalSocket socket;
  socket.connectToServer(dir.filePath(QStringLiteral("nobody")));
  EXPECT_FALSE(socket.waitForConnected(200));
  EXPECT_EQ(socket.write("x"), -1);
}

}  // namespace
}  // namespace vordane::test
