#include "app/start_up.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>

#include "app/application.h"
#include "app/command_line.h"
#include "app/file_type_registration.h"
#include "app/font_configuration_preload.h"
#include "app/single_instance.h"
#include "editor/device_finder.h"
#include "ui/prompts.h"

namespace vordane {

int RunProgram(int argc, char** argv, const StartUp& startUp) {
  FontConfigurationPreload fontConfiguration;
  QApplication application(argc, argv);
  // Qt gives fontconfig's configuration back with the application object: whichever way this returns,
  // the loading has ended before.
  const auto loaded = qScopeGuard([&fontConfiguration] { fontConfiguration.Wait(); });
  QGuiApplication::setDesktopFileName(QStringLiteral("setvordane2022"));  // its icon and name on the desktop
  const StartOptions options = ParseCommandLine(application.arguments());

  // A file opened from the desktop while the program runs goes to the running instance.
  const QString serverName = startUp.serverName.isEmpty() ? SingleInstance::DefaultServerName() : startUp.serverName;
  const QString file = options.file.isEmpty() ? QString() : QFileInfo(options.file).absoluteFilePath();
  if (SingleInstance::HandToRunningInstance(serverName, file)) return 0;
  SingleInstance instance;
  if (!instance.Listen(serverName) && SingleInstance::HandToRunningInstance(serverName, file)) return 0;
  // The instance that runs keeps the desktop's way to it: a start that handed its file over has nothing to add.
  RegisterSpecFileType();

  fontConfiguration.Wait();
  WidgetPrompts prompts;
  Application app(prompts);
  if (!startUp.findDevice) app.SetDeviceFinder(nullptr);
  if (!app.InitInstance(options)) return 1;
  app.AcceptHandOvers(instance);
  if (startUp.shown) startUp.shown(app);
  return QApplication::exec();
}

}  // namespace vordane
