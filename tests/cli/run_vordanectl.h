#pragma once
// Runs the built vordanectl as a user or a script would, and the file helpers its tests share.

#include <QStringList>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vordane::cli {
struct DevicePorts;
}

namespace vordane::test {

using Bytes = std::vector<std::uint8_t>;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::chrono::milliseconds wall{0};  // from start to the end of the process
  std::chrono::milliseconds cpu{0};   // user and system time the process itself used
};

// Waits for the tool to end, at most `deadline`; a run that does not end by then (it is killed) or
// that does not end normally is a test failure. The tool's data folder (where its default archive
// lives) is DataHome(), never the user's own.
Outcome RunVordanectl(const QStringList& args, std::chrono::milliseconds deadline = std::chrono::seconds(60));
// Runs the command as vordanectl would, inside this process: its device commands work on `ports`, and
// its standard output and error are caught as the tool's. `wall` is the time the run took; `cpu` stays 0.
Outcome RunInProcess(const QStringList& args, cli::DevicePorts& ports);
// The data folder ($XDG_DATA_HOME) every run of this test process gets: a temporary folder.
QString DataHome();

QString Fixture(const char* name);
Bytes ReadBytes(const QString& path);
void WriteBytes(const QString& path, const Bytes& bytes);

}  // namespace vordane::test
