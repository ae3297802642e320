/*
 * Scans for the first word without a leading `--` and rebuilds the list around it.
 */
#include "cli/command_first.h"

#include "device/link_options.h"

namespace vordane::cli {

QStringList CommandFirst(const QStringList& args) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& word = args[i];
    if (!word.startsWith(QStringLiteral("--"))) {
      QStringList ordered{word};
      ordered += args.mid(0, i);
      ordered += args.mid(i + 1);
      return ordered;
    }
    // Without this skip, `--port P info` would take `P` for the command.
    if (IsLinkOption(word)) ++i;  // its value is no command
  }
  return args;
}

}  // namespace vordane::cli
