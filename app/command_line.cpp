#include "app/command_line.h"

#include <QCommandLineParser>

#include "archive/archive_url.h"

namespace vordane {

StartOptions ParseCommandLine(const QCoreApplication& application) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("set_vordane2022: inspection specifications of the LED inspection device"));
  parser.addHelpOption();
  const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("the device's serial port (skips the scan)"),
                                QStringLiteral("PATH"));
  const QCommandLineOption timeout(QStringLiteral("timeout"),
                                   QStringLiteral("how long a device transaction may wait for its reply"),
                                   QStringLiteral("MS"), QString::number(kDefaultDeviceTimeout.count()));
  const QCommandLineOption writeTimeout(QStringLiteral("write-timeout"),
                                        QStringLiteral("how long a device write may wait for its acknowledgement"),
                                        QStringLiteral("MS"), QString::number(kDefaultWriteTimeout.count()));
  const QCommandLineOption trace(QStringLiteral("trace"), QStringLiteral("write every request and reply to FILE"),
                                 QStringLiteral("FILE"));
  const QCommandLineOption demo(QStringLiteral("demo"),
                                QStringLiteral("start the built-in device simulator and connect to it"));
  const QCommandLineOption archive(
      QStringLiteral("archive"), QStringLiteral("the inspection archive: ") + ArchiveUrlForms(), QStringLiteral("URL"));
  parser.addOptions({port, timeout, writeTimeout, trace, archive, demo});
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("spec file (.vrx2022) to open"),
                               QStringLiteral("[FILE.vrx2022]"));
  parser.process(application);

  StartOptions options;
  const QStringList files = parser.positionalArguments();
  bool timeoutOk = false;
  const int timeoutMs = parser.value(timeout).toInt(&timeoutOk);
  bool writeTimeoutOk = false;
  const int writeTimeoutMs = parser.value(writeTimeout).toInt(&writeTimeoutOk);
  if (files.size() > 1 || !timeoutOk || timeoutMs <= 0 || !writeTimeoutOk || writeTimeoutMs <= 0 ||
      (parser.isSet(demo) && parser.isSet(port)) ||
      (parser.isSet(archive) && !ParseArchiveUrl(parser.value(archive)))) {
    parser.showHelp(2);
  }
  if (!files.isEmpty()) options.file = files.constFirst();
  options.port = parser.value(port);
  options.timeout = std::chrono::milliseconds(timeoutMs);
  options.writeTimeout = std::chrono::milliseconds(writeTimeoutMs);
  options.trace = parser.value(trace);
  options.archive = parser.value(archive);
  options.demo = parser.isSet(demo);
  return options;
}

}  // namespace vordane
