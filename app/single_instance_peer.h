#pragma once
// The operating system's side of the single instance: who holds the name, who is at the other end.

#include <QLocalSocket>
#include <QString>
#include <optional>

#include "app/single_instance.h"

namespace vordane {

// Whether the name's socket belongs to another user than `user`. It is looked at before connecting: a
// listener of someone else's can only refuse or stall the start (Qt waits for a full queue by trying
// again and again), and its socket is never connected to.
bool HeldByAnotherUser(const QString& serverName, SingleInstance::UserId user);

// The user of the program at the other end of a connected socket; nullopt when the system does not say.
std::optional<SingleInstance::UserId> PeerUser(const QLocalSocket& socket);

}  // namespace vordane
