// The program's start-up as main() makes it, ending as soon as the main window is shown and the event
// loop idle: no device (no port is looked for), and the single-instance socket on a name of its own in
// the temporary folder that bench_startup gives it, so that a running instance neither answers nor is
// disturbed.
#include "app/application.h"
#include "app/main_window.h"
#include "app/start_up.h"
#include "bench/startup_idle.h"

int main(int argc, char** argv) {
  vordane::StartUp startUp;
  startUp.serverName = QStringLiteral("set_vordane2022-startup-bench");
  startUp.findDevice = false;
  startUp.shown = [](vordane::Application& app) {
    (new vordane::bench::IdleReporter(*app.mainFrame()))->setParent(app.mainFrame());
  };
  return vordane::RunProgram(argc, argv, startUp);
}
