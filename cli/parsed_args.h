#pragma once
// vordanectl's command-line words: options that take a value ("--port PATH"), flags that stand alone
// ("--no-archive"), and positional words.

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>

namespace vordane::cli {

struct ParsedArgs {
  std::map<QString, QString> options;  // "--port" -> value
  std::set<QString> flags;             // "--no-archive"
  QStringList positional;
};

// nullopt for an unknown option or an option without its value.
std::optional<ParsedArgs> ParseArgs(const QStringList& args, const QStringList& valueOptions,
                                    const QStringList& flagOptions = {});

}  // namespace vordane::cli
