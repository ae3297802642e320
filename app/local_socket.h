#pragma once
// The local socket the instances meet on: a socket file of the project's own on Linux, Qt's local socket
// classes elsewhere. Both speak the same interface.

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include "app/unix_local_socket.h"
namespace vordane {
using LocalServer = UnixLocalServer;
using LocalSocket = UnixLocalSocket;
}  // namespace vordane
#else
#include <QLocalServer>
#include <QLocalSocket>
namespace vordane {
using LocalServer = QLocalServer;
using LocalSocket = QLocalSocket;
}  // namespace vordane
#endif
