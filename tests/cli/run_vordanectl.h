#pragma once
// Runs the built vordanectl as a user or a script would, and the file helpers its tests share.

#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace vordane::test {

using Bytes = std::vector<std::uint8_t>;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Waits for the tool to end; a run that does not end normally is a test failure. The tool's data
// folder (where its default archive lives) is DataHome(), never the user's own.
Outcome RunVordanectl(const QStringList& args);
// The data folder ($XDG_DATA_HOME) every run of this test process gets: a temporary folder.
QString DataHome();

QString Fixture(const char* name);
Bytes ReadBytes(const QString& path);
void WriteBytes(const QString& path, const Bytes& bytes);

}  // namespace vordane::test
