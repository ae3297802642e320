// set_vordane2022: prepares the inspection specifications of the LED inspection device.
#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>

#include "app/command_line.h"
#include "ui/font_configuration_preload.h"
#include "ui/prompts.h"
#include "app/application.h"
#include "app/single_instance.h"

int main(int argc, char** argv) {
  vordane::FontConfigurationPreload fontConfiguration;
  QApplication application(argc, argv);
  // Qt gives fontconfig's configuration back with the application object: whichever way main() returns,
  // the loading has ended before.
  const auto loaded = qScopeGuard([&fontConfiguration] { fontConfiguration.Wait(); });
  QGuiApplication::setDesktopFileName(QStringLiteral("setvordane2022"));  // its icon and name on the desktop
  const vordane::StartOptions options = vordane::ParseCommandLine(application);

  // A file opened from the desktop while the program runs goes to the running instance.
  const QString serverName = vordane::SingleInstance::DefaultServerName();
  const QString file = options.file.isEmpty() ? QString() : QFileInfo(options.file).absoluteFilePath();
  if (vordane::SingleInstance::HandToRunningInstance(serverName, file)) return 0;
  vordane::SingleInstance instance;
  if (!instance.Listen(serverName) && vordane::SingleInstance::HandToRunningInstance(serverName, file)) return 0;

  fontConfiguration.Wait();
  vordane::WidgetPrompts prompts;
  vordane::Application app(prompts);
  if (!app.InitInstance(options)) return 1;
  app.AcceptHandOvers(instance);
  return QApplication::exec();
}
