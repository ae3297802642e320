#pragma once
// What Qt's SQL drivers and the server's client library would print on stderr by themselves
// ("QSqlQuery::prepare: database not open", "FATAL:  terminating connection ..."): a driver's words for a
// failure that the archive tells once, in a line of its own that says what failed and why. They go to
// the trace a program has open (its --trace), or nowhere; every other message of Qt goes on as before.
//
// The server's client library prints what the server says outside a query (a "FATAL: terminating
// connection" as the server shuts down) by itself, and the query that meets the broken connection then
// fails without a word: such words are kept for the message that tells the failure (ServerWords), and
// passed on as the drivers' messages are.

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace vordane {

class DeviceLink;

using SqlMessageSink = std::function<void(const QString& message)>;

// Takes over Qt's messages of its SQL classes and drivers for the rest of the process; called by
// Archive::Open, more calls change nothing.
void CatchSqlMessages();

// While one lives, the SQL messages go to `sink` (from any thread, one at a time); the route before it
// comes back when it goes.
class SqlMessageRoute {
 public:
  explicit SqlMessageRoute(SqlMessageSink sink);
  ~SqlMessageRoute();
  SqlMessageRoute(const SqlMessageRoute&) = delete;
  SqlMessageRoute& operator=(const SqlMessageRoute&) = delete;

 private:
  SqlMessageSink before_;
};

// The sink that writes each message as an event of the link's trace ("Qt SQL: ...").
SqlMessageSink IntoTrace(DeviceLink& link);

// Hands a message of the drivers to the sink of the moment, if there is one.
void PassSqlMessage(const QString& message);

// Whether Qt's message `text` of `category` is one of its SQL classes' or drivers'.
bool IsSqlMessage(const char* category, const QString& text);

// What the server said last outside a query, its first line.
struct ServerWords {
  QString last;
};

// For a connection to a server, from now on: the server's words outside a query go to `words`, which
// must outlive the connection. Nothing for other connections, and nothing in the Windows build, which
// has no driver for a server.
void KeepServerWords(QSqlDatabase& db, ServerWords* words);

}  // namespace vordane
