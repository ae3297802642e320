/*
 * Turns the argument list into StartOptions in two passes: QCommandLineParser splits it by the
 * kLinkOptions table, then ReadLinkSettings checks and converts the values that were given.
 * Defaults for the two timeouts are filled in last.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <map>
#include <vector>

#include "archive/archive_url.h"
#include "device/link_options.h"

namespace vordane {

StartOptions ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("set_vordane2022: inspection specifications of the LED inspection device"));
  parser.addHelpOption();
  std::vector<QCommandLineOption> linkOptions;
  for (const LinkOption& option : kLinkOptions) {
    const QString name = QString::fromLatin1(option.name);
    QString help = QString::fromLatin1(option.help);
    if (name == QLatin1String("--archive")) help += QStringLiteral(": ") + ArchiveUrlForms();
    // The table's names carry their dashes and QCommandLineOption wants them without: "--port"
    // becomes "port".
    linkOptions.emplace_back(name.mid(2), help, QString::fromLatin1(option.valueName));
    // Shown in the help; what the parser reads is only what was given.
    if (name == QLatin1String("--timeout"))
      linkOptions.back().setDefaultValue(QString::number(kDefaultDeviceTimeout.count()));
    if (name == QLatin1String("--write-timeout")) {
      linkOptions.back().setDefaultValue(QString::number(kDefaultWriteTimeout.count()));
    }
  }
  const QCommandLineOption demo(QString::fromLatin1(kDemoFlag.name).mid(2), QString::fromLatin1(kDemoFlag.help));
  parser.addOptions(QList<QCommandLineOption>(linkOptions.begin(), linkOptions.end()) << demo);
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("spec file (.vrx2022) to open"),
                               QStringLiteral("[FILE.vrx2022]"));
  // Ends the program itself on --help or an unknown option.
  parser.process(arguments);

  std::map<QString, QString> given;
  for (const QCommandLineOption& option : linkOptions) {
    // value() would also return the defaults set for the help, so isSet filters them out; the
    // dashes go back on to match the table's names.
    if (parser.isSet(option)) given[QStringLiteral("--") + option.names().constFirst()] = parser.value(option);
  }
  const LinkSettingsRead read = ReadLinkSettings(given, parser.isSet(demo));
  const QStringList files = parser.positionalArguments();
  const auto archive = given.find(QStringLiteral("--archive"));
  // The end() test must come before archive->second is read. Two files, a wrong value or an
  // archive URL that does not parse all end here: showHelp exits with code 2 and does not return.
  if (files.size() > 1 || !read.wrong.isEmpty() || (archive != given.end() && !ParseArchiveUrl(archive->second))) {
    parser.showHelp(2);
  }
  StartOptions options;
  if (!files.isEmpty()) options.file = files.constFirst();
  options.port = read.settings.port;
  options.timeout = read.settings.timeout.value_or(kDefaultDeviceTimeout);
  options.writeTimeout = read.settings.writeTimeout.value_or(kDefaultWriteTimeout);
  options.trace = read.settings.trace;
  options.archive = read.settings.archive;
  options.demo = read.settings.demo;
  return options;
}

}  // namespace vordane
