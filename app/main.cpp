// set_vordane2022: prepares the inspection specifications of the LED inspection device.
#include <QApplication>

#include "app/command_line.h"
#include "app/prompts.h"
#include "app/set_vordane2022.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const vordane::StartOptions options = vordane::ParseCommandLine(application);
  vordane::WidgetPrompts prompts;
  vordane::Cset_vordane2022App app(prompts);
  if (!app.InitInstance(options)) return 1;
  return QApplication::exec();
}
