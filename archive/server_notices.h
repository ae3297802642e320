#pragma once
// The server's client library prints what the server says outside a query (a "FATAL: terminating
// connection" as the server shuts down) on stderr by itself, and the query that meets the broken
// connection then fails without a word. Such words are kept here instead, for the message that tells
// the failure, and passed on as the drivers' messages are (sql_messages.h).

#include <QSqlDatabase>
#include <QString>

namespace vordane {

// What the server said last outside a query, its first line.
struct ServerWords {
  QString last;
};

// For a connection to a server, from now on: the server's words outside a query go to `words`, which
// must outlive the connection. Nothing for other connections.
void KeepServerWords(QSqlDatabase& db, ServerWords* words);

}  // namespace vordane
