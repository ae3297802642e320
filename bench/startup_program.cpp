// The program's start-up as main() makes it, ending as soon as the main window is shown and the event
// loop idle: no device (no port is looked for), and the single-instance socket on a name of its own in
// the temporary folder that bench_startup gives it, so that a running instance neither answers nor is
// disturbed.
#include <QApplication>
#include <QScopeGuard>

#include "app/command_line.h"
#include "app/main_window.h"
#include "ui/font_configuration_preload.h"
#include "ui/prompts.h"
#include "app/application.h"
#include "app/single_instance.h"
#include "bench/startup_idle.h"
#include "editor/device_finder.h"

int main(int argc, char** argv) {
  vordane::FontConfigurationPreload fontConfiguration;
  QApplication application(argc, argv);
  // Qt gives fontconfig's configuration back with the application object: whichever way main() returns,
  // the loading has ended before.
  const auto loaded = qScopeGuard([&fontConfiguration] { fontConfiguration.Wait(); });
  const vordane::StartOptions options = vordane::ParseCommandLine(application);

  const QString serverName = QStringLiteral("set_vordane2022-startup-bench");
  if (vordane::SingleInstance::HandToRunningInstance(serverName, QString())) return 2;
  vordane::SingleInstance instance;
  if (!instance.Listen(serverName)) return 2;

  fontConfiguration.Wait();
  vordane::WidgetPrompts prompts;
  vordane::Application app(prompts);
  app.SetDeviceFinder(nullptr);
  if (!app.InitInstance(options)) return 2;
  app.AcceptHandOvers(instance);
  vordane::bench::IdleReporter idle(*app.mainFrame());
  return QApplication::exec();
}
