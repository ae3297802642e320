/*
 * Stops and restarts the shared PostgreSQL server by running the script that an environment
 * variable names. A test asks first whether that variable is set, then holds a StoppedTestServer,
 * whose constructor, Start() and destructor go through Control().
 */
#include "tests/archive/test_server.h"

#include <QProcess>

namespace vordane::test {
namespace {

const char* const kControlVariable = "VORDANE_TEST_POSTGRES_CONTROL";

// Runs the server's control script with `action`; false with `error` set when it fails.
bool Control(const QString& action, QString* error) {
  QProcess control;
  control.setProcessChannelMode(QProcess::MergedChannels);
  control.start(qEnvironmentVariable(kControlVariable), {action});
  if (!control.waitForFinished(120000) || control.exitStatus() != QProcess::NormalExit || control.exitCode() != 0) {
    *error = QStringLiteral("the test server did not %1: %2").arg(action, QString::fromLocal8Bit(control.readAll()));
    return false;
  }
  return true;
}

}  // namespace

bool TestServerControllable(QString* skipReason) {
  if (!qEnvironmentVariableIsEmpty(kControlVariable)) return true;
  *skipReason =
      QStringLiteral("%1 is not set: scripts/with-test-postgres sets it").arg(QString::fromLatin1(kControlVariable));
  return false;
}

StoppedTestServer::StoppedTestServer() { stopped_ = Control(QStringLiteral("stop"), &error_); }

StoppedTestServer::~StoppedTestServer() { Start(); }

bool StoppedTestServer::Start() {
  // Once a start has worked, stopped_ is false and the destructor's call runs no script. After a
  // failed stop the result is false, because error_ is set.
  if (!stopped_) return !failed();
  stopped_ = !Control(QStringLiteral("start"), &error_);
  return !stopped_;
}

}  // namespace vordane::test
