#pragma once
// The program's start-up, from the command line to the event loop: main() runs it, and so does the
// start-up benchmark, which measures exactly this sequence.

#include <QString>
#include <functional>

namespace vordane {

class Application;

struct StartUp {
  // The single instance's socket name; empty for this user's own (SingleInstance::DefaultServerName()).
  QString serverName;
  // Whether the program looks for the device as it starts; the benchmark starts without one.
  bool findDevice = true;
  // Called once the main window is shown, just before the event loop runs.
  std::function<void(Application&)> shown;
};

// Hands the command line's file to this user's running instance, or becomes that instance: shows the
// main window and runs the event loop. Returns the process's exit code.
int RunProgram(int argc, char** argv, const StartUp& startUp = {});

}  // namespace vordane
