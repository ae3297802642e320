// vordanectl: the spec set, the device and the inspection archive from the command line, for scripted
// work without the GUI.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "sheet/text_shaping.h"
#include "cli/cli_command.h"
#include "cli/parsed_args.h"
#include "device/link_options.h"
#include "text/people_text.h"

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace vordane::cli {

namespace {

// On standard output when asked for (--help), on standard error after a command line not understood.
int PrintUsage(std::FILE* to, int exitCode) {
  std::fprintf(to,
               "usage: vordanectl [--version] <command> [arguments]\n"
               "options may also stand before the command\ncommands:\n");
  for (const auto& commands : {FileCommands(), DeviceCommands(), ArchiveCommands()}) {
    for (const Command& command : commands) std::fprintf(to, "  %s %s\n", command.name, command.usage);
  }
  return exitCode;
}

// Whether --help stands among the command's words, other than as a device option's value.
bool AsksForHelp(const QStringList& args) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--help")) return true;
    if (IsLinkOption(args[i])) ++i;
  }
  return false;
}

// A command that paints pages needs Qt GUI's fonts, but no screen: without a platform named it takes
// the offscreen one, so that it runs over SSH and in scripts. Windows' own platform needs none.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
  QStringList words;
  for (int i = 1; i < argc; ++i) words.append(QString::fromLocal8Bit(argv[i]));
  // The usage alone paints nothing.
  if (!PaintsPages(CommandFirst(words).value(0)) || AsksForHelp(words)) {
    return std::make_unique<QCoreApplication>(argc, argv);
  }
#ifndef Q_OS_WIN
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  auto app = std::make_unique<QGuiApplication>(argc, argv);
  ShapeFirstTextWithoutLocale(QGuiApplication::font());
  return app;
}

}  // namespace
}  // namespace vordane::cli

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
  // Standard output and error as the same bytes as on Linux: no CR added before LF, so that a redirected
  // export is the same file, and a console shows them as UTF-8 (a redirected stream has no code page).
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  if (::GetConsoleWindow() != nullptr) ::SetConsoleOutputCP(CP_UTF8);
#endif
  const std::unique_ptr<QCoreApplication> app = vordane::cli::MakeApplication(argc, argv);
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  if (args.contains(QStringLiteral("--version"))) {
    std::printf("vordanectl %s\n", VORDANE_VERSION);
    return 0;
  }
  args = vordane::cli::CommandFirst(args);
  if (args.isEmpty()) return vordane::cli::PrintUsage(stderr, vordane::cli::kExitUsage);
  const QString name = args.takeFirst();
  if (name == QLatin1String("--help")) return vordane::cli::PrintUsage(stdout, vordane::cli::kExitOk);
  for (const auto& commands :
       {vordane::cli::FileCommands(), vordane::cli::DeviceCommands(), vordane::cli::ArchiveCommands()}) {
    for (const vordane::cli::Command& command : commands) {
      if (name != QString::fromLatin1(command.name)) continue;
      if (vordane::cli::AsksForHelp(args)) {
        std::printf("usage: vordanectl %s %s\n", command.name, command.usage);
        return vordane::cli::kExitOk;
      }
      return command.run(args);
    }
  }
  std::fprintf(stderr, "vordanectl: %s is no command; ", vordane::ForPeople(name).c_str());
  return vordane::cli::PrintUsage(stderr, vordane::cli::kExitUsage);
}
