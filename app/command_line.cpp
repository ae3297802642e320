#include "app/command_line.h"

#include <QCommandLineParser>

namespace vordane {

StartOptions ParseCommandLine(const QCoreApplication& application) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("set_vordane2022"));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("spec file (.vrx2022) to open"),
                               QStringLiteral("[FILE.vrx2022]"));
  parser.process(application);
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) parser.showHelp(2);
  StartOptions options;
  if (!files.isEmpty()) options.file = files.constFirst();
  return options;
}

}  // namespace vordane
