#pragma once
// The PostgreSQL server that scripts/with-test-postgres started, stopped and started again by a test of
// what a server restart does. Other tests use the same server: only cases whose names contain
// "ServerRestart" may stop it, and ctest runs those alone (tests/CMakeLists.txt).

#include <QString>

namespace vordane::test {

// Whether the server can be stopped and started here; `skipReason` says why not.
bool TestServerControllable(QString* skipReason);

// Stops the server in its constructor (failed() says whether that worked) and starts it again in
// Start() or, at the latest, in its destructor, so that a test that fails half-way leaves it running.
class StoppedTestServer {
 public:
  StoppedTestServer();
  ~StoppedTestServer();
  StoppedTestServer(const StoppedTestServer&) = delete;
  StoppedTestServer& operator=(const StoppedTestServer&) = delete;

  const QString& error() const { return error_; }
  bool failed() const { return !error_.isEmpty(); }
  // Starts the server again; false with error() set when it did not start.
  bool Start();

 private:
  bool stopped_ = false;
  QString error_;
};

}  // namespace vordane::test
