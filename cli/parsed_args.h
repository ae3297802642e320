#pragma once
// vordanectl's command-line words: options that take a value ("--port PATH"), flags that stand alone
// ("--no-archive"), and positional words, among them the words that stand where a positional word would
// ("--device" in `diff --device FILE`).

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

// nullopt for an unknown option or an option without its value. The words of `operandWords` are kept
// among the positional words, in their place.
std::optional<ParsedArgs> ParseArgs(const QStringList& args, const QStringList& valueOptions,
                                    const QStringList& flagOptions = {}, const QStringList& operandWords = {});

}  // namespace vordane::cli
