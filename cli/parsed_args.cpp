/*
 * Sorts command-line words into options, flags and positional words in one pass from left to
 * right, then answers questions about the device from the sorted result. Parsing and
 * NamesDeviceOptions take the device's option names from the same CommonOptions list, so they
 * agree on it. CommandFirst works on the raw words instead and does no sorting.
 */
#include "cli/parsed_args.h"

namespace vordane::cli {
namespace {

const QString kDemo = QString::fromLatin1(kDemoFlag.name);

// The table's options but --archive.
QStringList CommonOptions() {
  QStringList names;
  for (const LinkOption& option : kLinkOptions) {
    if (QLatin1String(option.name) != QLatin1String("--archive")) names.append(QString::fromLatin1(option.name));
  }
  return names;
}

}  // namespace

ParsedArgs ParseArgs(const QStringList& args, const QStringList& valueOptions, const QStringList& flagOptions,
                     const QStringList& operandWords) {
  ParsedArgs parsed;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& word = args[i];
    // The operand test comes first, so a word in `operandWords` is positional even if it is also a
    // flag or an option.
    if (!word.startsWith(QStringLiteral("--")) || operandWords.contains(word)) {
      parsed.positional.push_back(word);
    } else if (flagOptions.contains(word)) {
      parsed.flags.insert(word);
    } else if (valueOptions.contains(word) && i + 1 < args.size()) {
      // The next word is the value whatever it looks like: `--port --demo` stores "--demo" for
      // --port. A repeated option keeps its last value.
      parsed.options[word] = args[++i];
    } else {
      parsed.wrong = word;
      break;
    }
  }
  return parsed;
}

ParsedArgs ParseDeviceArgs(const QStringList& args, const QStringList& extraOptions, const QStringList& extraFlags,
                           const QStringList& operandWords) {
  return ParseArgs(args, CommonOptions() + extraOptions, QStringList{kDemo} + extraFlags, operandWords);
}

bool UsesDemoDevice(const ParsedArgs& args) { return args.flags.contains(kDemo); }

bool NamesDeviceOptions(const ParsedArgs& args) {
  if (args.flags.contains(kDemo)) return true;
  for (const QString& option : CommonOptions()) {
    if (args.options.contains(option)) return true;
  }
  return false;
}

LinkSettingsRead DeviceSettingsOf(const ParsedArgs& args) {
  std::map<QString, QString> given;
  for (const auto& [name, value] : args.options) {
    if (IsLinkOption(name)) given[name] = value;
  }
  return ReadLinkSettings(given, args.flags.contains(kDemo));
}

QStringList CommandFirst(const QStringList& args) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& word = args[i];
    if (!word.startsWith(QStringLiteral("--"))) {
      QStringList ordered{word};
      // `--port P info x` finds the command at i = 2 and becomes `info --port P x`.
      ordered += args.mid(0, i);
      ordered += args.mid(i + 1);
      return ordered;
    }
    if (IsLinkOption(word)) ++i;  // its value is no command
  }
  return args;
}

}  // namespace vordane::cli
