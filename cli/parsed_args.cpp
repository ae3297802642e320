#include "cli/parsed_args.h"

namespace vordane::cli {

ParsedArgs ParseArgs(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions,
                     const QStringList& operandWords) {
  ParsedArgs parsed;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& word = args[i];
    if (!word.startsWith(QStringLiteral("--")) || operandWords.contains(word)) {
      parsed.positional.push_back(word);
    } else if (flagOptions.contains(word)) {
      parsed.flags.insert(word);
    } else if (valueOptions.contains(word) && i + 1 < args.size()) {
      parsed.options[word] = args[++i];
    } else {
      parsed.wrong = word;
      break;
    }
  }
  return parsed;
}

}  // namespace vordane::cli
