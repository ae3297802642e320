#include "tests/cli/run_vordanectl.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vordane::test {

QString DataHome() {
  static const QTemporaryDir home;
  return home.path();
}

Outcome RunVordanectl(const QStringList& args) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
  process.setProcessEnvironment(environment);
  process.start(QStringLiteral(VORDANECTL_PATH), args);
  Outcome run;
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
    ADD_FAILURE() << "vordanectl did not finish";
    return run;
  }
  run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

QString Fixture(const char* name) { return QStringLiteral(VORDANE_TEST_DATA "/") + QString::fromUtf8(name); }

Bytes ReadBytes(const QString& path) {
  std::ifstream file(path.toStdString(), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const QString& path, const Bytes& bytes) {
  std::ofstream file(path.toStdString(), std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace vordane::test
